// The conversation's typography follows a preference change made in the same page at once (the
// storage event only reaches other windows), and what is stored is read back by the field rules.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startConversationPages, type ConversationPages } from './conversation-page.ts';

let pages: ConversationPages;
beforeAll(async () => {
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

it('restyles an open conversation as soon as the preference is written, and stores it clamped', async () => {
  const page = await pages.open({ conversationId: 'ws-pocketparley', inset: 229 });
  const surface = page.locator('section.conversation-surface');
  await surface.waitFor();
  const variable = (name: string) => surface.evaluate((node, n) => (node as HTMLElement).style.getPropertyValue(n), name);
  expect(await variable('--assistant-size')).toBe('15px');

  await page.evaluate(() => {
    const w = window as unknown as { conversationHarness: { writeConversationView(next: unknown): unknown } };
    w.conversationHarness.writeConversationView({ assistantSize: 40, userTypeface: 'mono', relaxedLineHeight: true });
  });
  await expect.poll(() => variable('--assistant-size')).toBe('17px');
  expect(await variable('--user-font')).toBe('var(--font-mono)');
  expect(await variable('--thread-line-height')).toBe('1.55');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pocketparley:conversation-view') ?? 'null'));
  expect(stored).toMatchObject({ assistantSize: 17, userTypeface: 'mono', relaxedLineHeight: true, assistantTypeface: 'sans' });
});
