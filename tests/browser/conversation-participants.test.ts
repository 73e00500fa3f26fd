// The people of a conversation in real Chromium: the question a new conversation asks, the editor
// of the title row, what the next request carries once a person is saved, and the review of a
// message before it is sent. Requests go to the suite's own HTTP endpoint, which keeps their bodies.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { done, pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const screens = join(repoRoot, 'build', 'screens');
const fresh = {
  id: 'chat-fresh',
  name: 'Conversation 3',
  color: '#888',
  kind: 'conversation',
  participants: [
    { id: 'participant-patient-x', workspaceId: 'chat-fresh', canonicalName: 'New synthetic patient', role: 'patient', safeIdentifier: 'SYNTHETIC' },
    { id: 'participant-clinician-x', workspaceId: 'chat-fresh', canonicalName: 'Dr. Vexom', role: 'clinician', safeIdentifier: 'CARE TEAM' },
  ],
};
const named = {
  ...fresh,
  id: 'chat-named',
  participants: [
    { id: 'p-mara', workspaceId: 'chat-named', canonicalName: 'Mara Lindqvist', role: 'patient', safeIdentifier: 'SYN-7' },
    { id: 'p-vexom', workspaceId: 'chat-named', canonicalName: 'Dr. Vexom', role: 'clinician', safeIdentifier: 'CARE TEAM' },
  ],
};

type Surface = { board: { getSnapshot(): { workspaces: { id: string; participants?: { canonicalName: string; nickname?: string; role: string }[] }[] } } };

let pages: ConversationPages;
beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

const composer = (page: Page) => page.getByRole('textbox', { name: 'Say something…' });
const startDialog = (page: Page) => page.getByRole('dialog', { name: 'Who is this conversation about?' });
const editor = (page: Page) => page.getByRole('dialog', { name: 'People in this conversation' });
const review = (page: Page) => page.getByRole('dialog', { name: 'What will be sent' });
const peopleOf = (page: Page, id: string) =>
  page.evaluate((id) => (window as unknown as { surface: Surface }).surface.board.getSnapshot().workspaces.find((w) => w.id === id)?.participants ?? [], id);
const focusedLabel = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? '');

async function open(conversationId: string, scheme: 'light' | 'dark' = 'light'): Promise<Page> {
  const page = await pages.open({ conversationId, workspaces: [fresh, named], only: [], inset: 229 }, { width: 1280, height: 800 }, scheme);
  await composer(page).waitFor({ state: 'attached' });
  return page;
}

describe('who a new conversation is about', () => {
  it('is asked beside the composer without taking the typing from it; Skip and Escape leave the people as they were', async () => {
    const page = await open('chat-fresh');
    await startDialog(page).waitFor();
    // The composer stays in reach: the first message can be typed at once.
    await composer(page).click();
    await page.keyboard.type('Hello');
    expect(await composer(page).inputValue()).toBe('Hello');
    await startDialog(page).getByRole('button', { name: 'Skip' }).click();
    await startDialog(page).waitFor({ state: 'detached' });
    expect((await peopleOf(page, 'chat-fresh')).map((p) => p.canonicalName)).toEqual(['New synthetic patient', 'Dr. Vexom']);
    await expect.poll(() => focusedLabel(page)).toBe('Say something…');
    expect(pageErrors(page)).toEqual([]);

    const again = await open('chat-fresh');
    await again.getByRole('textbox', { name: 'Name of the patient', exact: true }).click();
    await again.keyboard.press('Escape');
    await startDialog(again).waitFor({ state: 'detached' });
    expect(await focusedLabel(again)).toBe('Say something…');
  });

  it('Save keeps the patient, warns of an everyday nickname, and the first request carries no name', async () => {
    const page = await open('chat-fresh');
    await startDialog(page).waitFor();
    await page.getByRole('textbox', { name: 'Name of the patient', exact: true }).fill('Ingrid Halvorsen');
    await page.getByRole('textbox', { name: 'Nickname of the patient' }).fill('Rose');
    await startDialog(page).getByText('“Rose” is also an everyday word').waitFor();
    await page.screenshot({ path: join(screens, 'participants-start-light.png'), animations: 'disabled' });
    await page.getByRole('textbox', { name: 'Safe identifier of the patient' }).fill('');
    await startDialog(page).getByRole('button', { name: 'Save' }).click();
    await startDialog(page).waitFor({ state: 'detached' });
    expect(await peopleOf(page, 'chat-fresh')).toMatchObject([{ canonicalName: 'Ingrid Halvorsen', nickname: 'Rose', role: 'patient' }, { canonicalName: 'Dr. Vexom' }]);

    const request = pages.nextReply();
    await composer(page).fill('Ingrid Halvorsen slept badly; Rose says the ward was loud.');
    await page.keyboard.press('Enter');
    const reply = await request;
    const bytes = JSON.stringify(reply.body);
    expect(bytes).not.toMatch(/Ingrid|Halvorsen|Rose/);
    expect(reply.body.messages.at(-1)?.content).toContain('[PERSON_1] slept badly; [PERSON_1] says');
    reply.end(done);
    expect(pageErrors(page)).toEqual([]);
  });
});

describe('the people of a conversation from its title row', () => {
  it('are edited there; a person added is not in the next request, and Escape closes with focus back on the button', async () => {
    const page = await open('chat-named', 'dark');
    const button = page.getByRole('button', { name: 'People in this conversation' });
    await button.click();
    await editor(page).waitFor();
    await editor(page).getByRole('button', { name: 'Add a person' }).click();
    const name = page.getByRole('textbox', { name: 'Name of Care team', exact: true });
    await name.fill('Emeka Obi');
    await page.getByRole('textbox', { name: 'Safe identifier of Emeka Obi' }).fill('OBI-2');
    await editor(page).getByRole('button', { name: 'Save' }).click();
    await editor(page).getByText('A safe identifier is sent as written, so it must not contain a name.').waitFor();
    await page.getByRole('textbox', { name: 'Safe identifier of Emeka Obi' }).fill('RELATIVE');
    await page.screenshot({ path: join(screens, 'participants-editor-dark.png'), animations: 'disabled' });
    await editor(page).getByRole('button', { name: 'Save' }).click();
    await editor(page).waitFor({ state: 'detached' });
    await expect.poll(() => focusedLabel(page)).toBe('People in this conversation');
    expect((await peopleOf(page, 'chat-named')).map((p) => p.canonicalName)).toEqual(['Mara Lindqvist', 'Dr. Vexom', 'Emeka Obi']);

    const request = pages.nextReply();
    await composer(page).fill('Emeka Obi will bring Mara Lindqvist in.');
    await page.keyboard.press('Enter');
    const reply = await request;
    expect(JSON.stringify(reply.body)).not.toMatch(/Emeka|Obi|Mara|Lindqvist/);
    expect(reply.body.messages.at(-1)?.content).toContain('RELATIVE will bring SYN-7 in.');
    reply.end(done);

    await button.click();
    await editor(page).waitFor();
    await page.keyboard.press('Escape');
    await editor(page).waitFor({ state: 'detached' });
    await expect.poll(() => focusedLabel(page)).toBe('People in this conversation');
    expect(pageErrors(page)).toEqual([]);
  });
});

describe('the review before sending', () => {
  for (const scheme of ['light', 'dark'] as const) {
    it(`shows the message as it leaves, lets a replacement be sent as written, and adds a person (${scheme})`, async () => {
      const page = await open('chat-named', scheme);
      await composer(page).fill('Mara Lindqvist and her husband Pieter came; call 020 7946 0958.');
      await page.getByRole('button', { name: 'Review what will be sent' }).click();
      await review(page).waitFor();
      const message = review(page).getByRole('document', { name: 'Message as sent' });
      await expect.poll(() => message.textContent()).toContain('SYN-7');
      const shown = await message.locator('mark').allTextContents();
      expect(shown).toEqual(['SYN-7', '[PERSON_1]', '[PHONE_1]']);
      // A participant's name offers no way out; the others do.
      expect(await review(page).getByRole('button', { name: /^Send as written/ }).count()).toBe(2);
      await review(page).getByRole('button', { name: 'Add as participant: Pieter' }).waitFor();
      await page.screenshot({ path: join(screens, `participants-review-${scheme}.png`), animations: 'disabled' });

      await review(page).getByRole('button', { name: 'Send as written: 020 7946 0958' }).click();
      await expect.poll(() => message.textContent()).toContain('call 020 7946 0958.');
      expect(await message.locator('mark').allTextContents()).toEqual(['SYN-7', '[PERSON_1]']);

      const request = pages.nextReply();
      await review(page).getByRole('button', { name: 'Send', exact: true }).click();
      const reply = await request;
      const sent = reply.body.messages.at(-1)?.content ?? '';
      expect(sent).toContain('SYN-7 and her husband [PERSON_1] came; call 020 7946 0958.');
      expect(sent).not.toContain('Mara');
      await review(page).waitFor({ state: 'detached' });
      await expect.poll(() => composer(page).inputValue()).toBe('');
      reply.end(done);
      expect(pageErrors(page)).toEqual([]);
    });
  }

  it('adds a person found in the message as a participant, who is then replaced as one', async () => {
    const page = await open('chat-named');
    await composer(page).fill('Her husband Pieter came.');
    await page.getByRole('button', { name: 'Review what will be sent' }).click();
    await review(page).getByRole('button', { name: 'Add as participant: Pieter' }).click();
    await expect.poll(async () => (await peopleOf(page, 'chat-named')).map((p) => [p.canonicalName, p.role])).toContainEqual(['Pieter', 'care-team']);
    await expect.poll(() => review(page).getByRole('button', { name: /^Send as written/ }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await review(page).waitFor({ state: 'detached' });
    await expect.poll(() => focusedLabel(page)).toBe('Review what will be sent');
    expect(await composer(page).inputValue()).toBe('Her husband Pieter came.');
    expect(pageErrors(page)).toEqual([]);
  });
});
