// The main window in real Chromium against the built client served as the host serves it: the
// dock's geometry, the tab menu's keys, the deck's keys, tucking and its memory, the window keys,
// deleting a conversation twice-pressed with its undo, and screenshots for review under
// build/screens/main-window.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { repoRoot } from '../support/paths.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const screens = join(repoRoot, 'build', 'screens', 'main-window');

beforeAll(() => void mkdirSync(screens, { recursive: true }));

interface OpenOptions {
  width?: number;
  height?: number;
  scheme?: 'light' | 'dark';
  query?: string;
}

async function open(options: OpenOptions = {}): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize({ width: options.width ?? 1280, height: options.height ?? 800 });
  await page.emulateMedia({ colorScheme: options.scheme ?? 'light' });
  await page.goto(pages.server.origin + '/' + (options.query ?? ''));
  await page.locator('.main-window').waitFor();
  return page;
}

const mainWindow = (page: Page) => page.locator('.main-window');
const frameBox = (page: Page) => page.locator('.conversation-frame').boundingBox();
const conversations = (page: Page) => page.getByRole('list', { name: 'Conversations' });
const activeCard = (page: Page) => conversations(page).locator('[aria-current="true"]');
const deck = (page: Page) => page.getByRole('listbox', { name: 'All conversations' });
const selectedSlot = (page: Page) => deck(page).locator('[aria-selected="true"]').getAttribute('aria-label');

async function settled(page: Page) {
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished.catch(() => undefined))));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function shoot(page: Page, name: string) {
  await settled(page);
  await page.screenshot({ path: join(screens, `${name}.png`) });
}

describe('the main window', () => {
  it('a 1280 by 800 window is the dock: sidebar header, conversation list and the frame at the dock width', async () => {
    const page = await open();
    expect(await mainWindow(page).getAttribute('data-layout')).toBe('dock');
    for (const name of ['Switch view', 'New conversation', 'Browse all conversations full screen', 'Settings (Ctrl+,)']) {
      await expect.poll(() => page.getByRole('button', { name, exact: true }).count()).toBe(1);
    }
    expect(await conversations(page).getByRole('button').allTextContents()).toEqual(['IncognitoNot saved', 'Sleep check-in']);
    expect(await activeCard(page).textContent()).toBe('Sleep check-in');
    // Stage 560, rail card 426, dock card 196, panel 216: the frame starts at 236.
    expect(await frameBox(page)).toEqual({ x: 236, y: 10, width: 1034, height: 780 });
    await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
    await shoot(page, 'dock-1280x800-light');
    expect(page.errors).toEqual([]);
  });

  it('the dark theme and the compact window draw without errors', async () => {
    const dark = await open({ scheme: 'dark' });
    await dark.getByRole('textbox', { name: 'Say something…' }).waitFor();
    await shoot(dark, 'dock-1280x800-dark');
    const compact = await open({ width: 600, height: 700 });
    expect(await mainWindow(compact).getAttribute('data-layout')).toBe('column');
    expect(await frameBox(compact)).toEqual({ x: 0, y: 10, width: 590, height: 680 });
    // The header's trailing controls sit in the conversation's title row.
    const row = compact.locator('.title-row');
    for (const name of ['Browse all conversations full screen', 'New conversation', 'Settings (Ctrl+,)']) expect(await row.getByRole('button', { name, exact: true }).count()).toBe(1);
    await compact.getByRole('textbox', { name: 'Say something…' }).waitFor();
    await shoot(compact, 'column-600x700-light');
    expect([...dark.errors, ...compact.errors]).toEqual([]);
  });

  it('the tab menu: the current tab focused first, arrows that wrap, Enter to choose, Escape and a press outside to close', async () => {
    const page = await open();
    const switcher = page.getByRole('button', { name: 'Switch view' });
    const menu = page.getByRole('menu', { name: 'Switch view' });
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? '');
    await switcher.click();
    await expect.poll(focused).toBe('Chat');
    await page.keyboard.press('ArrowDown');
    expect(await focused()).toBe('Library');
    await page.keyboard.press('ArrowDown');
    expect(await focused()).toBe('Chat');
    await page.keyboard.press('ArrowUp');
    expect(await focused()).toBe('Library');
    await page.keyboard.press('Enter');
    await expect.poll(() => menu.count()).toBe(0);
    expect(await mainWindow(page).getAttribute('data-tab')).toBe('library');
    await page.getByRole('list', { name: 'Library boards' }).waitFor();
    await page.getByRole('region', { name: 'Library board' }).getByRole('heading', { name: 'Library' }).waitFor();
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Switch view');
    await shoot(page, 'dock-library');

    await switcher.click();
    await expect.poll(focused).toBe('Library');
    await page.keyboard.press('Escape');
    await expect.poll(() => menu.count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Switch view');
    expect(await mainWindow(page).getAttribute('data-tab')).toBe('library');

    await switcher.click();
    await menu.waitFor();
    await page.mouse.click(800, 400);
    await expect.poll(() => menu.count()).toBe(0);
  });

  it('the deck opens on the active conversation and its keys move, open and close', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    await deck(page).waitFor();
    expect(await mainWindow(page).getAttribute('data-deck')).toBe('open');
    expect(await selectedSlot(page)).toBe('Sleep check-in');
    await page.getByRole('button', { name: 'Back to the conversation' }).waitFor();
    const download = page.waitForEvent('download');
    await page.getByRole('group', { name: 'Actions for this conversation' }).getByRole('button', { name: 'Export chat' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/\.md$/);
    expect(readFileSync((await file.path())!, 'utf8')).toContain('Sleep check-in');
    await page.keyboard.press('ArrowDown');
    expect(await selectedSlot(page)).toBe('New conversation');
    await page.keyboard.press('Home');
    expect(await selectedSlot(page)).toBe('Incognito');
    await page.keyboard.press('End');
    expect(await selectedSlot(page)).toBe('New conversation');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await page.waitForTimeout(700);
    await shoot(page, 'dock-deck');
    await page.keyboard.press('Enter');
    await expect.poll(() => mainWindow(page).getAttribute('data-deck')).toBe('closed');
    expect(await activeCard(page).textContent()).toBe('IncognitoNot saved');

    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    await deck(page).waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => mainWindow(page).getAttribute('data-deck')).toBe('closed');
    expect(await activeCard(page).textContent()).toBe('IncognitoNot saved');
  });

  it('the Tools of the conversation reach the window: the deck, the Library tab and the settings sheet', async () => {
    const page = await open();
    const tools = page.getByRole('button', { name: 'Tools' }).first();
    await tools.click();
    const menu = page.getByRole('menu', { name: 'Tools' });
    expect(await menu.getByRole('menuitem').evaluateAll((items) => items.map((item) => item.getAttribute('aria-label')))).toEqual([
      'Search (Ctrl+F)', 'Chats', 'Library', 'New chat', 'Copy chat', 'Details (Ctrl+I)', 'Settings (Ctrl+,)', 'Export',
    ]);
    await menu.getByRole('menuitem', { name: 'Chats' }).click();
    await deck(page).waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => mainWindow(page).getAttribute('data-deck')).toBe('closed');
    await tools.click();
    await menu.getByRole('menuitem', { name: 'Settings (Ctrl+,)' }).click();
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await page.close();
  });

  it('tucking slides the list away, moves the frame after it, and is remembered at the next start', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Tuck the conversation list away' }).click();
    await page.getByRole('button', { name: 'Show the conversation list' }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('pocketparley:sidebar-tucked'))).toBe('1');
    await expect.poll(async () => (await frameBox(page))?.x).toBe(24);
    await shoot(page, 'dock-tucked');
    await page.reload();
    await page.locator('.main-window').waitFor();
    expect((await frameBox(page))?.x).toBe(24);
    await page.getByRole('button', { name: 'Show the conversation list' }).click();
    await expect.poll(async () => (await frameBox(page))?.x).toBe(236);
    expect(await page.evaluate(() => localStorage.getItem('pocketparley:sidebar-tucked'))).toBe('0');
  });

  it('Control+, and Control+I toggle the settings and chart sheets; the settings sheet closes on its own Escape', async () => {
    const page = await open();
    const sheet = () => mainWindow(page).getAttribute('data-sheet');
    const dialog = page.getByRole('dialog', { name: 'Settings' });
    await page.keyboard.press('Control+Comma');
    await expect.poll(sheet).toBe('settings');
    await dialog.waitFor();
    await shoot(page, 'dock-settings');
    await page.keyboard.press('Control+Comma');
    await expect.poll(sheet).toBe('none');
    await page.keyboard.press('Control+i');
    await expect.poll(sheet).toBe('chart');
    await page.keyboard.press('Control+Comma');
    await expect.poll(sheet).toBe('settings');
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(sheet).toBe('none');
    await page.getByRole('button', { name: 'Settings (Ctrl+,)' }).click();
    await expect.poll(sheet).toBe('settings');
    expect(page.errors).toEqual([]);
  });

  it('Escape with a sheet over the deck closes the sheet and leaves the deck open', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    await deck(page).waitFor();
    await page.keyboard.press('Control+Comma');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => mainWindow(page).getAttribute('data-sheet')).toBe('none');
    expect(await mainWindow(page).getAttribute('data-deck')).toBe('open');
  });

  it('the rail key of the address chooses the column layout and is written back', async () => {
    const page = await open({ query: '?rail=column' });
    expect(await mainWindow(page).getAttribute('data-layout')).toBe('column');
    expect(await page.evaluate(() => localStorage.getItem('pocketparley:railMode'))).toBe('column');
    await page.getByRole('button', { name: 'Switch view' }).click();
    await page.getByRole('menuitemradio', { name: 'Library' }).click();
    await page.getByRole('list', { name: 'Library boards' }).waitFor();
    await page.waitForTimeout(700);
    await shoot(page, 'column-library');
    await page.keyboard.press('Escape');
    await expect.poll(() => mainWindow(page).getAttribute('data-tab')).toBe('chat');
    // A sideways wheel scrubs toward Library and, past 72% of its runway, goes there.
    await page.mouse.move(300, 300);
    for (let i = 0; i < 6; i += 1) await page.mouse.wheel(100, 0);
    await expect.poll(() => mainWindow(page).getAttribute('data-tab')).toBe('library');
  });

  it('deleting a conversation from the deck asks twice, then Undo puts it back in its place', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'New conversation' }).click();
    await expect.poll(() => activeCard(page).textContent()).toBe('Conversation 2');
    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    await deck(page).waitFor();
    expect(await selectedSlot(page)).toBe('Conversation 2');
    const actions = page.getByRole('group', { name: 'Actions for this conversation' });
    await page.keyboard.press('Delete');
    await actions.getByRole('button', { name: 'Delete chat — press again to confirm' }).waitFor();
    await shoot(page, 'dock-deck-delete-armed');
    await page.keyboard.press('Delete');
    const notice = page.getByRole('status').filter({ hasText: 'Conversation 2 moved to recovery' });
    await notice.waitFor();
    await expect.poll(() => deck(page).getByRole('option').evaluateAll((options) => options.map((o) => o.getAttribute('aria-label')))).toEqual([
      'Incognito',
      'Sleep check-in',
      'New conversation',
    ]);
    await notice.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(() => deck(page).getByRole('option').evaluateAll((options) => options.map((o) => o.getAttribute('aria-label')))).toEqual([
      'Incognito',
      'Conversation 2',
      'Sleep check-in',
      'New conversation',
    ]);
  });

  it('a second press after the arming window has passed arms again instead of deleting', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'New conversation' }).click();
    await expect.poll(() => activeCard(page).textContent()).toBe('Conversation 2');
    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    const button = page.getByRole('group', { name: 'Actions for this conversation' }).getByRole('button', { name: /^Delete chat/ });
    await button.click();
    expect(await button.getAttribute('aria-label')).toBe('Delete chat — press again to confirm');
    await expect.poll(() => button.getAttribute('aria-label'), { timeout: 4000 }).toBe('Delete chat');
    await button.click();
    expect(await button.getAttribute('aria-label')).toBe('Delete chat — press again to confirm');
    expect(await deck(page).getByRole('option', { name: 'Conversation 2' }).count()).toBe(1);
  });

  it('a sideways drag of a deck card onto the right cell pins it beside the active one; chips focus, "Single view" leaves', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    await deck(page).waitFor();
    await page.waitForTimeout(900);
    const card = await deck(page).getByRole('option', { name: 'Incognito' }).boundingBox();
    await page.mouse.move(card!.x + card!.width / 2, card!.y + card!.height - 20);
    await page.mouse.down();
    for (let step = 1; step <= 10; step += 1) await page.mouse.move(card!.x + card!.width / 2 + step * 40, card!.y + card!.height - 20);
    await page.locator('.deck__cell[data-hover="true"]').waitFor();
    await page.mouse.up();
    await expect.poll(() => mainWindow(page).getAttribute('data-split')).toBe('true');
    const tiles = page.locator('.split-tile');
    expect(await tiles.evaluateAll((sections) => sections.map((section) => section.getAttribute('aria-label')))).toEqual(['Sleep check-in', 'Incognito']);
    // Beside the tiles the deck keeps a column of its own, without the "New conversation" slot.
    expect(await deck(page).getByRole('option', { name: 'New conversation' }).count()).toBe(0);
    await page.waitForTimeout(700);
    await shoot(page, 'dock-deck-beside-tiles');
    await page.keyboard.press('Escape');
    await expect.poll(() => mainWindow(page).getAttribute('data-deck')).toBe('closed');
    await page.getByLabel('Sleep check-in (focused)').waitFor();
    await page.getByRole('button', { name: 'Focus Incognito' }).click();
    await page.getByLabel('Incognito (focused)').waitFor();
    await shoot(page, 'split-view');
    await page.getByRole('button', { name: 'Exit split view' }).click();
    await expect.poll(() => mainWindow(page).getAttribute('data-split')).toBe(null);
    expect(await activeCard(page).textContent()).toBe('IncognitoNot saved');
  });

  it('a vertical drag reorders; the header folds once the list is scrolled far enough', async () => {
    const page = await open();
    for (const name of ['Conversation 2', 'Conversation 3', 'Conversation 4', 'Conversation 5']) {
      await page.getByRole('button', { name: 'New conversation' }).click();
      await expect.poll(() => activeCard(page).textContent()).toBe(name);
    }
    const header = page.locator('.sidebar-header');
    const edges = () => conversations(page).locator('[data-edge-fade]').evaluateAll((cards) => cards.map((card) => (card as HTMLElement).dataset.edge));
    expect(await header.getAttribute('data-folded')).toBe(null);
    // At the top every card but the last ones, reaching into the list's foot, stands clear.
    expect((await edges()).slice(0, 3)).toEqual(['false', 'false', 'false']);
    expect((await edges()).at(-1)).toBe('true');
    await conversations(page).evaluate((list) => list.scrollTo({ top: 200 }));
    await expect.poll(() => header.getAttribute('data-folded')).toBe('true');
    // The first card has gone under the header.
    await expect.poll(async () => (await edges())[0]).toBe('true');
    await shoot(page, 'dock-header-folded');
    await conversations(page).evaluate((list) => list.scrollTo({ top: 100 }));
    await page.waitForTimeout(100);
    expect(await header.getAttribute('data-folded')).toBe('true');
    await conversations(page).evaluate((list) => list.scrollTo({ top: 0 }));
    await expect.poll(() => header.getAttribute('data-folded')).toBe(null);

    await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
    await deck(page).waitFor();
    await page.waitForTimeout(900);
    const order = () => deck(page).getByRole('option').evaluateAll((options) => options.map((o) => o.getAttribute('aria-label')));
    expect((await order()).slice(0, 3)).toEqual(['Incognito', 'Conversation 5', 'Conversation 4']);
    const card = await deck(page).getByRole('option', { name: 'Conversation 5' }).boundingBox();
    const stride = 284 + 28;
    await page.mouse.move(card!.x + card!.width / 2, card!.y + card!.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 10; step += 1) await page.mouse.move(card!.x + card!.width / 2, card!.y + card!.height / 2 + (step * stride) / 10);
    await page.mouse.up();
    await expect.poll(async () => (await order()).slice(0, 3)).toEqual(['Incognito', 'Conversation 4', 'Conversation 5']);
  });
});
