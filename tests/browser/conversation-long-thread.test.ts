// A long conversation in real Chromium against the built client served as the host serves it,
// its turns stored in the page's IndexedDB: the thread draws only a window of its cards, and
// scrolling end to end with the wheel, find-in-chat to a card far from the view, and leaving a
// held thread and coming back all work over cards that were not drawn.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { seededConversation } from '../../bench/conversation/replies.ts';
import { SEED_BODY, seedPayload } from '../../bench/conversation/seed.ts';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const TURNS = 300;
const first = seededConversation('chat-long-a', 'Year of home readings', TURNS, 2);
const second = seededConversation('chat-long-b', 'Medication history', TURNS, 3);
// One old answer says a word no other turn does.
const marked = first.items[41]!;
marked.content = `${String(marked.content)}\n\nThe marigold diary settles it.`;
marked.blocks = [{ id: `${marked.id}-seg-0`, type: 'text', text: marked.content }];
const payload = seedPayload([first.workspace, second.workspace], [...first.items, ...second.items], 'ws-default');

const ids = first.items.map((item) => item.id);
const indexOf = (id: string) => ids.indexOf(id);

async function openSeeded(): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.goto(pages.server.origin + '/');
  await page.evaluate(`(async (payload) => { ${SEED_BODY} })(${JSON.stringify(payload)})`);
  await page.reload();
  await page.locator('.board-root[data-board="ready"] .main-window').waitFor();
  return page;
}

const thread = (page: Page) => page.locator('.thread');

/** The drawn cards, in order, and where the view stands. */
function threadState(page: Page) {
  return thread(page).evaluate((element) => {
    const view = element.getBoundingClientRect();
    const rows = [...element.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item]')];
    const inView = rows.filter((row) => {
      const box = row.getBoundingClientRect();
      return box.bottom > view.top && box.top < view.bottom;
    });
    return {
      drawn: rows.map((row) => row.dataset.threadItem!),
      inView: inView.map((row) => row.dataset.threadItem!),
      scrollTop: element.scrollTop,
      toBottom: element.scrollHeight - element.clientHeight - element.scrollTop,
    };
  });
}

async function openConversation(page: Page, id: string) {
  await page.locator(`button.conversation-card[data-conversation-id="${id}"]`).click();
  await expect.poll(() => page.locator(`button.conversation-card[data-conversation-id="${id}"]`).getAttribute('aria-current')).toBe('true');
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
}

/** Wheels the thread in steps until it reaches an end, checking at each step that the view is never empty. */
async function wheelToEnd(page: Page, direction: -1 | 1) {
  await thread(page).hover();
  for (let step = 0; step < 200; step += 1) {
    await page.mouse.wheel(0, direction * 2400);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const state = await threadState(page);
    expect(state.inView.length).toBeGreaterThan(0);
    expect(state.drawn.length).toBeLessThan(40);
    if (direction < 0 ? state.scrollTop <= 0 : state.toBottom < 1) return state;
  }
  throw new Error('the thread never reached its end');
}

describe('a long thread', () => {
  it('draws a window of cards at its end and keeps a window while it is scrolled to its start and back', async () => {
    const page = await openSeeded();
    await openConversation(page, first.workspace.id);
    await expect.poll(async () => (await threadState(page)).toBottom).toBeLessThan(2);
    const opened = await threadState(page);
    expect(opened.drawn.length).toBeLessThan(30);
    expect(opened.drawn.at(-1)).toBe(ids.at(-1));
    expect(opened.drawn).not.toContain(ids[0]);
    // The drawn cards are consecutive turns.
    expect(opened.drawn.map(indexOf)).toEqual(opened.drawn.map((_, i) => indexOf(opened.drawn[0]!) + i));

    const top = await wheelToEnd(page, -1);
    expect(top.drawn[0]).toBe(ids[0]);
    expect(top.inView[0]).toBe(ids[0]);
    await page.getByRole('button', { name: /^Return to the latest turn/ }).waitFor();

    const end = await wheelToEnd(page, 1);
    expect(end.drawn.at(-1)).toBe(ids.at(-1));
    await page.getByRole('button', { name: /^Return to the latest turn/ }).waitFor({ state: 'detached' });
    expect(page.errors).toEqual([]);
  });

  it('find-in-chat brings an old card into the middle of the view, and steps to cards that were not drawn', async () => {
    const page = await openSeeded();
    await openConversation(page, first.workspace.id);
    await expect.poll(async () => (await threadState(page)).toBottom).toBeLessThan(2);
    const field = page.getByRole('textbox', { name: 'Search this chat…' });
    const current = () =>
      page.evaluate(() => {
        const row = document.querySelector<HTMLElement>('.thread [data-current-result="true"]');
        const scroller = document.querySelector('.thread')!;
        const view = scroller.getBoundingClientRect();
        if (!row) return null;
        const box = row.getBoundingClientRect();
        const atEnd = scroller.scrollTop <= 0 || scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop < 1;
        return { id: row.dataset.threadItem!, inView: box.bottom > view.top && box.top < view.bottom, atEnd, off: Math.abs((box.top + box.bottom) / 2 - (view.top + view.bottom) / 2), height: box.height };
      });
    // In the middle of the view, unless the thread's end stops it short (or it is taller than the view).
    const centred = async (id: string) => {
      await expect.poll(async () => (await current())?.id).toBe(id);
      await expect.poll(async () => {
        const at = await current();
        return at !== null && at.inView && (at.atEnd || at.off < Math.max(4, at.height / 2 - 400));
      }).toBe(true);
    };

    await page.keyboard.press('Control+f');
    await field.fill('marigold');
    await centred(marked.id);

    // A word most turns hold: every card but those matches stays drawn as a window.
    const query = 'readings';
    const matches = first.items.filter((item) => String(item.content).toLowerCase().includes(query)).map((item) => item.id);
    expect(matches.length).toBeGreaterThan(100);
    await field.fill(query);
    await centred(matches[0]!);
    expect((await threadState(page)).drawn.length).toBeLessThan(40);
    // Back from the first match wraps to the newest, far below anything drawn.
    await field.press('Shift+Enter');
    await centred(matches.at(-1)!);
    await field.press('Enter');
    await centred(matches[0]!);
    expect(page.errors).toEqual([]);
  });

  it('coming back to a held thread draws the cards around it without moving what is in view, by even a fraction of a pixel', async () => {
    const page = await openSeeded();
    await openConversation(page, first.workspace.id);
    await expect.poll(async () => (await threadState(page)).toBottom).toBeLessThan(2);
    await thread(page).hover();
    for (let i = 0; i < 8; i += 1) {
      await page.mouse.wheel(0, -2000);
      await page.waitForTimeout(30);
    }
    await page.waitForTimeout(400);
    await openConversation(page, second.workspace.id);
    await page.waitForTimeout(400);

    // From the press on, every frame: where each drawn card of the conversation stands on screen.
    const frames = await page.evaluate(async ({ id, ids }) => {
      const own = new Set(ids);
      const seen: { drawn: number; tops: Record<string, number> }[] = [];
      document.querySelector<HTMLElement>(`button.conversation-card[data-conversation-id="${id}"]`)!.click();
      for (let i = 0; i < 24; i += 1) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const rows = [...document.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item]')].filter((row) => own.has(row.dataset.threadItem!));
        seen.push({ drawn: rows.length, tops: Object.fromEntries(rows.map((row) => [row.dataset.threadItem!, row.getBoundingClientRect().top])) });
      }
      return seen;
    }, { id: first.workspace.id, ids });
    const shown = frames.filter((frame) => frame.drawn > 0);
    // The first frame draws the cards in view; the margin either side follows.
    expect(shown.at(-1)!.drawn).toBeGreaterThan(shown[0]!.drawn);
    for (const frame of shown) {
      for (const [card, top] of Object.entries(shown[0]!.tops)) expect({ card, top: frame.tops[card] }).toEqual({ card, top });
    }
    expect(page.errors).toEqual([]);
  });

  it('a held thread comes back to the card it was held on, after the other long conversation was open', async () => {
    const page = await openSeeded();
    await openConversation(page, first.workspace.id);
    await expect.poll(async () => (await threadState(page)).toBottom).toBeLessThan(2);
    await thread(page).hover();
    for (let i = 0; i < 12; i += 1) {
      await page.mouse.wheel(0, -2000);
      await page.waitForTimeout(30);
    }
    await page.waitForTimeout(300);
    const where = () =>
      thread(page).evaluate((element) => {
        const view = element.getBoundingClientRect();
        const row = [...element.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item]')].find((candidate) => candidate.getBoundingClientRect().bottom > view.top)!;
        return { id: row.dataset.threadItem!, offset: Math.round(row.getBoundingClientRect().top - view.top) };
      });
    const held = await where();
    expect(indexOf(held.id)).toBeLessThan(TURNS - 20);

    await openConversation(page, second.workspace.id);
    await expect.poll(async () => (await threadState(page)).drawn.at(-1)).toBe(second.items.at(-1)!.id);
    expect((await threadState(page)).toBottom).toBeLessThan(2);

    await openConversation(page, first.workspace.id);
    await expect.poll(where).toEqual(held);
    const back = await threadState(page);
    expect(back.drawn.length).toBeLessThan(40);
    await page.getByRole('button', { name: /^Return to the latest turn/ }).click();
    await expect.poll(async () => (await threadState(page)).toBottom).toBeLessThan(2);
    expect((await threadState(page)).drawn.at(-1)).toBe(ids.at(-1));
    expect(page.errors).toEqual([]);
  });
});
