// Comparing evidence sources in real Chromium: a conversation whose turns carry evidence sources,
// written to the on-device database and read back as a start reads it, selected with Ctrl-click
// and with the select control, compared in the bar, and left with "Return to thread" and Escape.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';
import { openEvidenceConversation } from './evidence-conversation.ts';

const row = (page: Page, index: number) => page.locator('[data-thread-item]').filter({ has: page.getByRole('article', { name: 'Your message' }) }).nth(index);
const selectedTurns = (page: Page) =>
  page.evaluate(() => [...new Set([...document.querySelectorAll('[data-thread-item][data-selected="true"] article')].map((card) => card.textContent?.trim() ?? ''))]);

let pages: ConversationPages;
beforeAll(async () => {
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

describe('the evidence comparison', () => {
  it('selects by Ctrl-click and by the select control, offers the comparison once two ready sources are selected, and digests them', async () => {
    const page = await openEvidenceConversation(pages);
    const compare = page.getByRole('button', { name: /^Compare \d sources$/ });

    // Ctrl-click selects the whole turn: its text card and its file card.
    await row(page, 0).getByRole('article').click({ modifiers: ['Control'] });
    expect(await page.locator('[data-thread-item][data-selected="true"]').count()).toBe(2);
    await page.getByText('1 selected').waitFor();
    expect(await compare.count()).toBe(0);

    // The one select control of a turn sits by its first card; pressing it selects the turn.
    const labelControl = page.locator('[data-thread-item]', { has: page.getByRole('article', { name: 'Your media: Medication label.jpg' }) }).getByRole('button', { name: 'Select for comparison' });
    expect(await page.getByRole('button', { name: 'Select for comparison' }).count()).toBe(3);
    await labelControl.hover();
    await labelControl.click();
    expect(await labelControl.getAttribute('aria-pressed')).toBe('true');
    await expect.poll(() => compare.textContent()).toBe('Compare 2 sources');

    await compare.click();
    const bar = page.getByRole('region', { name: 'Evidence comparison' });
    await bar.waitFor();
    expect(await bar.evaluate((element) => element === document.activeElement)).toBe(true);
    expect(await bar.locator('.evidence-bar__title').textContent()).toBe('Comparing 2 immutable sources');
    expect(await bar.locator('.evidence-bar__digest').textContent()).toBe(
      'Agreement: all extractions ready · Differences: 2 media type(s) · Missing: 0 without locators',
    );
    expect(await bar.getByRole('listitem').allTextContents()).toEqual([
      '1CBC panel — Marchapplication/pdf · 2 locators · ready',
      '2Medication labelimage/jpeg · 1 locator · ready',
    ]);

    // The bar stands on the comparison plane: over the composer and the thread, where a press lands on it.
    const onTop = await bar.evaluate((element) => {
      const box = element.getBoundingClientRect();
      return element.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
    });
    expect(onTop).toBe(true);
    expect(await page.locator('.evidence-compare').evaluate((element) => getComputedStyle(element).zIndex)).toBe('50');

    // Escape leaves the bar and keeps the selection; the focus goes back to the button.
    await page.keyboard.press('Escape');
    await bar.waitFor({ state: 'detached' });
    expect(await compare.evaluate((element) => element === document.activeElement)).toBe(true);
    expect(await selectedTurns(page)).toHaveLength(4);

    // A source still being extracted joins the comparison and shows as a disagreement.
    await row(page, 2).getByRole('article').click({ modifiers: ['Control'] });
    await expect.poll(() => compare.textContent()).toBe('Compare 3 sources');
    await compare.click();
    expect(await bar.locator('.evidence-bar__digest').textContent()).toBe(
      'Agreement: extraction states differ · Differences: 3 media type(s) · Missing: 1 without locators',
    );
    await bar.getByRole('button', { name: 'Return to thread' }).click();
    await bar.waitFor({ state: 'detached' });

    // Escape with the bar closed clears the selection, and Ctrl-click again unselects.
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('[data-thread-item][data-selected="true"]').count()).toBe(0);
    expect(await page.getByText(/selected$/).count()).toBe(0);
    await row(page, 0).getByRole('article').click({ modifiers: ['Control'] });
    await row(page, 0).getByRole('article').click({ modifiers: ['Control'] });
    expect(await page.locator('[data-thread-item][data-selected="true"]').count()).toBe(0);
    expect(pageErrors(page)).toEqual([]);
  });

  it('drops the comparison when a compared item leaves the thread, and starts another conversation with nothing selected', async () => {
    const page = await openEvidenceConversation(pages);
    await row(page, 0).getByRole('article').click({ modifiers: ['Control'] });
    await row(page, 1).getByRole('article').click({ modifiers: ['Control'] });
    await page.getByRole('button', { name: 'Compare 2 sources' }).click();
    await page.getByRole('region', { name: 'Evidence comparison' }).waitFor();
    await page.evaluate(() => {
      const board = (window as unknown as { surface: { board: { getSnapshot(): { items: { id: string }[] }; setItems(items: unknown[]): void } } }).surface.board;
      board.setItems(board.getSnapshot().items.filter((item) => item.id !== 'turn-evidence-label'));
    });
    await page.getByRole('region', { name: 'Evidence comparison' }).waitFor({ state: 'detached' });
    await page.getByText('1 selected').waitFor();

    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('ws-pocketparley'));
    await page.getByRole('article', { name: 'Your message' }).first().waitFor();
    expect(await page.getByText(/selected$/).count()).toBe(0);
    expect(pageErrors(page)).toEqual([]);
  });
});
