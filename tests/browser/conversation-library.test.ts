// The composer's media browser in the built client, as the host serves it, with real keys: opened
// from the attach menu's "From this chat", moved through with the arrows, an entry chosen into the
// draft, an entry already in the draft refused, Escape and the outside area, and "More" switching
// to the Library tab, and a full strip scrolling to its selection and under the wheel. Screenshots for review under build/screens/media-library.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { repoRoot } from '../support/paths.ts';
import { pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const screens = join(repoRoot, 'build', 'screens', 'media-library');

beforeAll(() => void mkdirSync(screens, { recursive: true }));

async function open(viewport = { width: 1280, height: 800 }, scheme: 'light' | 'dark' = 'light'): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize(viewport);
  await page.emulateMedia({ colorScheme: scheme });
  await page.goto(pages.server.origin + '/');
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

const browser = (page: Page) => page.getByRole('listbox', { name: 'Media browser' });
const options = (page: Page) => browser(page).getByRole('option');
const focusedLabel = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName ?? null);
const scene = (page: Page) =>
  page.locator('.thread[data-conversation-scene-owner]').evaluate((root) => `${root.getAttribute('data-conversation-scene-owner')} ${root.getAttribute('data-conversation-scene-phase')}`);

/** The attach menu by keys: its first tile takes the focus, the third is "From this chat". */
async function openFromThisChat(page: Page) {
  await page.getByRole('button', { name: 'Attach' }).click();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('From this chat');
  expect(await page.getByRole('group', { name: 'Attachment sources' }).textContent()).toContain('ALREADY IN THIS CONVERSATION');
  await page.keyboard.press('Enter');
  await browser(page).waitFor();
}

async function saveFirstReplyAsNote(page: Page) {
  const reply = page.getByRole('article', { name: 'Halvera One message' }).last();
  await reply.hover();
  await reply.getByRole('button', { name: 'Save this message to the library' }).click();
  await reply.getByRole('button', { name: 'Saved to library' }).waitFor();
}

async function settled(page: Page) {
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished.catch(() => undefined))));
}

describe('the media browser', () => {
  it('offers the saved note and the sent photos, moves by two across and one down, and adds the chosen photo to the draft', async () => {
    const page = await open();
    await saveFirstReplyAsNote(page);
    await openFromThisChat(page);
    expect(await scene(page)).toMatch(/^library (entering|engaged)$/);
    await expect.poll(() => scene(page)).toBe('library engaged');

    const labels = await options(page).evaluateAll((all) => all.map((option) => option.getAttribute('aria-label')));
    expect(labels).toEqual([
      'A few low-effort changes people often try:: A few low-effort changes people often try: 1. Charge the phone outside …',
      'Sleep notes: A week of handwritten sleep notes · in chat',
      'Bedside: Bedside table with lamp and phone charger · in chat',
      'Open the full library',
    ]);
    const [note, sleep, bedside, more] = labels as string[];
    // The focus moved into the browser, on the first entry; then two across, one down, going round.
    const walk: [string, string][] = [
      ['ArrowRight', bedside!],
      ['ArrowRight', note!],
      ['ArrowDown', sleep!],
      ['ArrowRight', more!],
      ['ArrowRight', sleep!],
      ['ArrowUp', note!],
      ['ArrowUp', more!],
      ['ArrowDown', note!],
      ['ArrowRight', bedside!],
    ];
    expect(await focusedLabel(page)).toBe(note);
    for (const [key, expected] of walk) {
      await page.keyboard.press(key);
      expect(await focusedLabel(page), `after ${key}`).toBe(expected);
    }
    expect(await browser(page).locator('[aria-selected="true"]').getAttribute('aria-label')).toBe(bedside);

    await page.keyboard.press('Enter');
    await browser(page).waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Remove Bedside' }).waitFor();
    expect(await focusedLabel(page)).toBe('Say something…');
    expect(await scene(page)).toBe('rest rest');

    // Open again: on the next entry neither drafted nor sent, and the drafted photo cannot be chosen again.
    await openFromThisChat(page);
    expect(await focusedLabel(page)).toBe(note);
    const drafted = browser(page).getByRole('option', { name: 'Bedside: Bedside table with lamp and phone charger · in draft' });
    expect(await drafted.getAttribute('aria-disabled')).toBe('true');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await drafted.click({ force: true });
    await page.keyboard.press('Space');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    expect(await browser(page).isVisible()).toBe(true);
    expect(await page.getByRole('list', { name: 'Attachments' }).getByRole('listitem').count()).toBe(1);

    // Escape gives the focus back to the button the browser was opened from.
    await page.keyboard.press('Escape');
    await browser(page).waitFor({ state: 'detached' });
    expect(await focusedLabel(page)).toBe('Attach');

    // Space chooses as Enter does: the note joins the draft beside the photo.
    await openFromThisChat(page);
    expect(await focusedLabel(page)).toBe(note);
    await page.keyboard.press('Space');
    await browser(page).waitFor({ state: 'detached' });
    expect(await page.getByRole('list', { name: 'Attachments' }).getByRole('listitem').count()).toBe(2);
    await page.getByRole('button', { name: 'Remove A few low-effort changes people often try:' }).waitFor();

    // The composer's own trigger opens it too, and takes the focus back on Escape.
    await page.getByRole('button', { name: 'Media already in this conversation' }).click();
    await browser(page).waitFor();
    await expect.poll(() => scene(page)).toBe('library engaged');
    await page.keyboard.press('Escape');
    await browser(page).waitFor({ state: 'detached' });
    expect(await focusedLabel(page)).toBe('Media already in this conversation');
    expect(page.errors).toEqual([]);
  });

  it('takes the frame’s whole width while open, closes from the outside area, and "More" opens the Library tab', async () => {
    const page = await open();
    const frame = page.locator('.conversation-frame');
    const docked = (await frame.boundingBox())!.x;
    expect(docked).toBeGreaterThan(100);
    await openFromThisChat(page);
    await expect.poll(async () => (await frame.boundingBox())!.x).toBe(0);
    await settled(page);
    await page.screenshot({ path: join(screens, 'light.png') });

    await page.getByRole('button', { name: 'Close media browser' }).click({ position: { x: 400, y: 120 } });
    await browser(page).waitFor({ state: 'detached' });
    await expect.poll(async () => (await frame.boundingBox())!.x).toBe(docked);

    await openFromThisChat(page);
    await page.keyboard.press('ArrowUp');
    expect(await focusedLabel(page)).toBe('Open the full library');
    await page.keyboard.press('Enter');
    await page.getByRole('list', { name: 'Library boards' }).waitFor();
    expect(await browser(page).count()).toBe(0);
    expect(page.errors).toEqual([]);
  });

  it.each([
    { name: 'dark', viewport: { width: 1280, height: 800 }, scheme: 'dark' as const },
    { name: 'narrow', viewport: { width: 560, height: 800 }, scheme: 'light' as const },
  ])('is drawn in the $name window', async ({ name, viewport, scheme }) => {
    const page = await open(viewport, scheme);
    await saveFirstReplyAsNote(page);
    await openFromThisChat(page);
    expect(await options(page).count()).toBe(4);
    await settled(page);
    await page.screenshot({ path: join(screens, `${name}.png`) });
    expect(page.errors).toEqual([]);
  });
});

describe('a full strip', () => {
  let harness: ConversationPages;
  beforeAll(async () => {
    harness = await startConversationPages();
  });
  afterAll(async () => harness?.close());

  const conversation = { id: 'chat-strip', name: 'Wound photos', color: '#3b82f6', kind: 'conversation' };
  // Six messages of two photos each: twelve objects, of which the browser shows eleven.
  const items = Array.from({ length: 6 }, (_, turn) => ({
    id: `turn-local-${turn}`,
    turnId: `turn-local-${turn}`,
    workspaceId: conversation.id,
    type: 'text',
    name: 'Photos',
    title: 'Photos',
    content: '',
    description: '',
    status: 'noted',
    createdAt: new Date(Date.UTC(2026, 3, 1, 10, turn)).toISOString(),
    authorRole: 'patient',
    sequence: turn + 1,
    lifecycle: 'stored',
    blocks: [0, 1].map((n) => ({
      id: `turn-local-${turn}-media-${n}`,
      type: 'media',
      media: { id: `photo-${turn}-${n}`, type: 'image', url: '/conversation-bedside.jpg', name: `Photo ${turn * 2 + n + 1}`, detail: 'Wound check', origin: 'local', intrinsicWidth: 1200, intrinsicHeight: 900 },
    })),
  }));

  it('scrolls to keep the selection whole, and a vertical wheel scrolls it sideways without moving the thread', async () => {
    const page = await harness.open({ conversationId: conversation.id, workspaces: [conversation], items, only: [] }, { width: 1100, height: 800 });
    await page.getByRole('button', { name: 'Attach' }).click();
    await page.getByRole('button', { name: 'From this chat' }).click();
    await browser(page).waitFor();
    expect(await options(page).count()).toBe(12);
    const strip = browser(page);
    const scrollLeft = () => strip.evaluate((element) => element.scrollLeft);
    const shownWhole = (label: string) =>
      strip.evaluate((element, name) => {
        const tile = element.querySelector(`[aria-label="${name}"]`)!.getBoundingClientRect();
        const box = element.getBoundingClientRect();
        return tile.left >= box.left && tile.right <= box.right;
      }, label);
    expect(await scrollLeft()).toBe(0);
    expect(await shownWhole('Open the full library')).toBe(false);

    // Up from the first entry goes round to the last slot, at the far end of the strip.
    await page.keyboard.press('ArrowUp');
    expect(await focusedLabel(page)).toBe('Open the full library');
    await expect.poll(() => shownWhole('Open the full library')).toBe(true);
    await page.keyboard.press('ArrowDown');
    await expect.poll(scrollLeft).toBe(0);

    const thread = page.locator('.thread');
    const threadTop = await thread.evaluate((element) => element.scrollTop);
    const box = (await strip.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, 240);
    await expect.poll(scrollLeft).toBeGreaterThan(100);
    expect(await thread.evaluate((element) => element.scrollTop)).toBe(threadTop);
    expect(pageErrors(page)).toEqual([]);
  });
});
