// Screenshots of the conversation surface for review, saved under build/screens: the sample and
// demonstration conversations at two sizes and both schemes, an empty one, a search, a reply
// being written.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { delta, done, pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const screens = join(repoRoot, 'build', 'screens');
const empty = { id: 'chat-empty', name: 'New conversation', color: '#888', kind: 'conversation', participants: [] };

async function settle(page: Page) {
  await page.getByRole('textbox').first().waitFor();
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

describe('the conversation surface on screen', () => {
  let pages: ConversationPages;
  beforeAll(async () => {
    mkdirSync(screens, { recursive: true });
    pages = await startConversationPages();
  });
  afterAll(async () => pages?.close());

  it.each([
    ['sample-wide-light', 'ws-pocketparley', { width: 1280, height: 800 }, 'light', 229],
    ['medication-wide-dark', 'chat-mock-medication-review', { width: 1280, height: 800 }, 'dark', 229],
    ['pressure-narrow-light', 'chat-mock-blood-pressure', { width: 600, height: 700 }, 'light', 0],
    ['sample-narrow-dark', 'ws-pocketparley', { width: 600, height: 700 }, 'dark', 0],
    ['empty-wide-light', 'chat-empty', { width: 1280, height: 800 }, 'light', 229],
  ] as const)('draws %s', async (name, conversationId, viewport, scheme, inset) => {
    const page = await pages.open({ conversationId, inset, workspaces: [empty] }, viewport, scheme);
    await settle(page);
    await page.screenshot({ path: join(screens, `${name}.png`), animations: 'disabled' });
    expect(pageErrors(page)).toEqual([]);
  });

  it('draws the persona chooser', async () => {
    const page = await pages.open({ conversationId: 'ws-pocketparley', inset: 229 }, { width: 1280, height: 800 }, 'light');
    await settle(page);
    await page.getByRole('button', { name: /^Persona: / }).click();
    await page.getByRole('listbox', { name: 'Choose persona' }).waitFor();
    await page.screenshot({ path: join(screens, 'personas-wide-light.png'), animations: 'disabled' });
    expect(pageErrors(page)).toEqual([]);
  });

  it('draws a search and a reply being written', async () => {
    const page = await pages.open({ conversationId: 'ws-pocketparley', inset: 229 }, { width: 1280, height: 800 }, 'dark');
    await settle(page);
    await page.keyboard.press('Control+f');
    await page.keyboard.type('sleep');
    await page.getByText(/of \d/).waitFor();
    await page.screenshot({ path: join(screens, 'search-wide-dark.png'), animations: 'disabled' });
    await page.keyboard.press('Escape');
    const request = pages.nextReply();
    await page.getByRole('textbox', { name: 'Say something…' }).fill('What would you try first tonight?');
    await page.keyboard.press('Enter');
    const reply = await request;
    reply.write(delta('Start with the **phone**: charging it across the room removes the 3am check.\n\n| Change | Effort |\n| --- | --- |\n| Phone away | low |\n| Dim lamp'));
    await page.getByRole('region', { name: 'Scrollable data table' }).waitFor();
    await page.screenshot({ path: join(screens, 'streaming-wide-dark.png'), animations: 'disabled' });
    reply.end(done);
    expect(pageErrors(page)).toEqual([]);
  });
});
