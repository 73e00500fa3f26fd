// The Tools orbit and the title row's shortcuts in real Chromium with real keys, pointer presses
// and wheel events: in the main window as the host serves it (every action, the chart behind the
// round shortcut), and in the conversation surface alone with a long thread (the shrink and the
// jump). Screenshots for review go under build/screens/orbit.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { repoRoot } from '../support/paths.ts';
import { pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';
import { browserPerFile } from './store.test-support.ts';

const screens = join(repoRoot, 'build', 'screens', 'orbit');
beforeAll(() => void mkdirSync(screens, { recursive: true }));

const orbit = (page: Page) => page.getByRole('menu', { name: 'Tools' });
const pill = (page: Page) => page.getByRole('button', { name: 'Tools', exact: true });
const details = (page: Page) => page.getByRole('button', { name: 'Conversation details (Ctrl+I)' });
const focusedLabel = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? null);

/** The angle of an action's button around the disc's centre, in screen degrees (90 is down). */
async function angleOf(page: Page, action: Locator): Promise<number> {
  const disc = (await page.locator('.tools-orbit__disc').boundingBox())!;
  const button = (await action.boundingBox())!;
  const dx = button.x + button.width / 2 - (disc.x + disc.width / 2);
  const dy = button.y + button.height / 2 - (disc.y + disc.height / 2);
  return (Math.atan2(dy, dx) * 180) / Math.PI;
}

/** Polls until the angle stops changing, then returns it. */
async function settledAngle(page: Page, action: Locator): Promise<number> {
  let last = Number.NaN;
  for (let i = 0; i < 60; i += 1) {
    const now = await angleOf(page, action);
    if (Math.abs(now - last) < 0.01) return now;
    last = now;
    await page.waitForTimeout(60);
  }
  return last;
}

/** Every button at rest stands wholly inside the conversation frame, and a press at its centre
 * reaches it (nothing of the title row lies over it). */
async function expectInsideFrame(page: Page, items: Locator) {
  const frame = (await page.locator('.conversation-frame').boundingBox())!;
  for (const item of await items.all()) {
    const box = (await item.boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(frame.x);
    expect(box.y).toBeGreaterThanOrEqual(frame.y);
    expect(box.x + box.width).toBeLessThanOrEqual(frame.x + frame.width);
    expect(box.y + box.height).toBeLessThanOrEqual(frame.y + frame.height);
    const hit = await item.evaluate((button) => {
      const rect = button.getBoundingClientRect();
      return document.elementFromPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)?.closest('[role="menuitem"]') === button;
    });
    expect(hit, await item.getAttribute('aria-label') ?? '').toBe(true);
  }
}

describe('in the main window', () => {
  const pages = browserPerFile(startEmbeddedServer);

  async function open(scheme: 'light' | 'dark' = 'light', size = { width: 1280, height: 800 }): Promise<Page & { errors: string[] }> {
    const page = (await pages.context.newPage()) as Page & { errors: string[] };
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.setViewportSize(size);
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(pages.server.origin + '/');
    await pill(page).waitFor();
    return page;
  }

  it('opens on the first action, spins on the arrows and the wheel, and Escape gives the focus back', async () => {
    const page = await open();
    await pill(page).click();
    await orbit(page).waitFor();
    const items = orbit(page).getByRole('menuitem');
    expect(await items.evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label')))).toEqual([
      'Search (Ctrl+F)', 'Chats', 'Library', 'New chat', 'Copy chat', 'Details (Ctrl+I)', 'Settings (Ctrl+,)', 'Export',
    ]);
    expect(await focusedLabel(page)).toBe('Search (Ctrl+F)');
    await page.screenshot({ path: join(screens, 'orbit-light.png'), animations: 'disabled' });

    await expectInsideFrame(page, items);

    const search = items.first();
    const before = await settledAngle(page, search);
    await page.keyboard.press('ArrowRight');
    expect((await settledAngle(page, search)) - before).toBeCloseTo(14, 0);
    await page.keyboard.press('ArrowLeft');
    expect(await settledAngle(page, search)).toBeCloseTo(before, 0);

    // One notch of the wheel inside the disc: 100 px turn 6.2 degrees, then a coast of 9.3.
    const disc = (await page.locator('.tools-orbit__disc').boundingBox())!;
    await page.mouse.move(disc.x + disc.width * 0.3, disc.y + disc.height * 0.6);
    const scrolled = await page.locator('.thread').evaluate((element) => element.scrollTop);
    await page.mouse.wheel(0, 100);
    expect((await settledAngle(page, search)) - before).toBeCloseTo(15.5, 0);
    expect(await page.locator('.thread').evaluate((element) => element.scrollTop)).toBe(scrolled);

    // The hovered action's word stands in the pill in place of "Tools".
    await items.nth(1).hover();
    await expect.poll(() => pill(page).textContent()).toBe('Chats');
    await items.nth(6).hover();
    await expect.poll(() => pill(page).textContent()).toBe('Settings');
    await page.screenshot({ path: join(screens, 'orbit-hover-light.png'), animations: 'disabled' });

    await page.keyboard.press('Escape');
    await expect.poll(() => orbit(page).count()).toBe(0);
    expect(await focusedLabel(page)).toBe('Tools');
    expect(await pill(page).textContent()).toBe('Tools');
    expect(await page.locator('.main-window').getAttribute('data-sheet')).toBe('none');
    expect(page.errors).toEqual([]);
  });

  it('Enter on an action closes the orbit and runs it; the round shortcut and Ctrl+I show the chart', async () => {
    const page = await open();
    const sheet = () => page.locator('.main-window').getAttribute('data-sheet');
    await pill(page).focus();
    await page.keyboard.press('Enter');
    await orbit(page).waitFor();
    for (let i = 0; i < 5; i += 1) await page.keyboard.press('ArrowDown');
    expect(await focusedLabel(page)).toBe('Details (Ctrl+I)');
    await page.keyboard.press('Enter');
    await expect.poll(sheet).toBe('chart');
    expect(await orbit(page).count()).toBe(0);
    await expect.poll(() => details(page).getAttribute('aria-pressed')).toBe('true');

    await page.keyboard.press('Control+i');
    await expect.poll(sheet).toBe('none');
    expect(await details(page).getAttribute('aria-pressed')).toBe('false');
    await details(page).click();
    await expect.poll(sheet).toBe('chart');
    expect(await details(page).getAttribute('aria-pressed')).toBe('true');
    await page.keyboard.press('Control+i');
    await expect.poll(sheet).toBe('none');

    // Search from the orbit: the orbit is gone and the composer holds the query.
    await pill(page).click();
    await orbit(page).getByRole('menuitem', { name: 'Search (Ctrl+F)' }).click();
    await page.getByRole('textbox', { name: 'Search this chat…' }).waitFor();
    expect(await orbit(page).count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('placeholder'))).toBe('Search this chat…');
    expect(page.errors).toEqual([]);
  });

  it('closes on a press outside but not on the pill, which toggles it', async () => {
    const page = await open('dark');
    await pill(page).click();
    await orbit(page).waitFor();
    await page.screenshot({ path: join(screens, 'orbit-dark.png'), animations: 'disabled' });
    // A press inside the disc but between its rings and the pill keeps it open.
    const disc = (await page.locator('.tools-orbit__disc').boundingBox())!;
    await page.mouse.click(disc.x + disc.width / 2 - 71, disc.y + disc.height / 2 + 71);
    expect(await orbit(page).count()).toBe(1);
    expect(await focusedLabel(page)).toBe('Search (Ctrl+F)');
    // Escape closes it wherever the focus is, before the window sees it.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    expect(await orbit(page).count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => orbit(page).count()).toBe(0);
    // Tab out of it closes it, and the focus stays where Tab put it.
    await pill(page).click();
    await orbit(page).waitFor();
    await expect.poll(() => focusedLabel(page)).toBe('Search (Ctrl+F)');
    await page.keyboard.press('Shift+Tab');
    await expect.poll(() => orbit(page).count()).toBe(0);
    expect(await focusedLabel(page)).not.toBe('Tools');
    expect(await page.evaluate(() => document.activeElement === document.body)).toBe(false);
    await pill(page).click();
    await orbit(page).waitFor();
    await pill(page).click();
    await expect.poll(() => orbit(page).count()).toBe(0);
    await pill(page).click();
    await orbit(page).waitFor();
    const frame = (await page.locator('.conversation-frame').boundingBox())!;
    await page.mouse.click(frame.x + 80, frame.y + frame.height - 260);
    await expect.poll(() => orbit(page).count()).toBe(0);
    expect(page.errors).toEqual([]);
  });
});

describe('in a compact window', () => {
  const pages = browserPerFile(startEmbeddedServer);

  it('keeps the smaller orbit inside the narrow frame, beside the controls that share the title row', async () => {
    const page = await pages.context.newPage();
    await page.setViewportSize({ width: 600, height: 700 });
    await page.goto(pages.server.origin + '/');
    await pill(page).click();
    const items = orbit(page).getByRole('menuitem');
    await items.first().waitFor();
    expect(await page.locator('.tools-orbit__disc').evaluate((disc) => (disc as HTMLElement).offsetWidth)).toBe(480);
    await expectInsideFrame(page, items);
    await page.screenshot({ path: join(screens, 'orbit-compact-light.png'), animations: 'disabled' });
    await page.keyboard.press('Escape');
    await page.locator('.thread').evaluate((element) => void (element.scrollTop = 200));
    await page.screenshot({ path: join(screens, 'title-compact-scrolled.png'), animations: 'disabled' });
  });
});

describe('in a long conversation', () => {
  let pages: ConversationPages;
  beforeAll(async () => {
    pages = await startConversationPages();
  });
  afterAll(async () => pages?.close());

  const suite = { id: 'chat-suite', name: 'Suite check-in', color: '#3b82f6', kind: 'conversation' };
  const longThread = Array.from({ length: 24 }, (_, i) => {
    const text = `${i % 2 === 0 ? 'Question' : 'Answer'} ${i}: ${'a calm sentence about sleep and evening routines. '.repeat(i % 2 === 0 ? 1 : 5)}`;
    return {
      id: `t${i}`,
      turnId: `t${i}`,
      workspaceId: 'chat-suite',
      type: 'text',
      name: `t${i}`,
      title: `t${i}`,
      content: text,
      description: '',
      createdAt: new Date(Date.UTC(2026, 3, 1, 10, i)).toISOString(),
      authorRole: i % 2 === 0 ? 'patient' : 'assistant',
      sequence: i + 1,
      lifecycle: 'stored',
      blocks: [{ id: `t${i}-t`, type: 'text', text }],
    };
  });

  it('shrinks the shortcuts as the thread scrolls, jumps the thread before a shortcut acts, and names what is unavailable', async () => {
    const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], items: longThread, only: [], inset: 229 });
    const thread = page.locator('.thread');
    await thread.evaluate((element) => void (element.scrollTop = 0));
    const size = async () => {
      const [tools, round] = await Promise.all([pill(page).boundingBox(), details(page).boundingBox()]);
      return { pill: Math.round(tools!.width), round: Math.round(round!.width) };
    };
    await expect.poll(size).toEqual({ pill: 104, round: 48 });
    await thread.evaluate((element) => void (element.scrollTop = 72));
    await expect.poll(size).toEqual({ pill: 78, round: 40 });
    await thread.evaluate((element) => void (element.scrollTop = 400));
    await expect.poll(size).toEqual({ pill: 52, round: 32 });

    // Outside a main window the details shortcut has nothing to open.
    expect(await details(page).isDisabled()).toBe(true);
    expect(await details(page).getAttribute('title')).toBe('Conversation details (Ctrl+I) is unavailable in this mode');

    await pill(page).click();
    await orbit(page).waitFor();
    await expect.poll(() => thread.evaluate((element) => element.scrollTop)).toBe(0);
    expect(await orbit(page).getByRole('menuitem').evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label')))).toEqual([
      'Search (Ctrl+F)', 'New chat', 'Copy chat', 'Export',
    ]);
    await page.screenshot({ path: join(screens, 'orbit-alone-light.png'), animations: 'disabled' });
    await page.keyboard.press('Escape');
    await thread.evaluate((element) => void (element.scrollTop = 300));
    await expect.poll(size).toEqual({ pill: 52, round: 32 });
    await page.screenshot({ path: join(screens, 'title-scrolled-light.png'), animations: 'disabled' });
    expect(pageErrors(page)).toEqual([]);
  });
});
