// Screenshots of the conversation surface for review, saved under build/screens.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { startConversationPages, type ConversationPages } from './conversation-page.ts';

const screens = join(repoRoot, 'build', 'screens');

describe('the conversation surface on screen', () => {
  let pages: ConversationPages;
  beforeAll(async () => {
    mkdirSync(screens, { recursive: true });
    pages = await startConversationPages();
  });
  afterAll(async () => pages?.close());

  it.each([
    ['wide-light', { width: 1280, height: 800 }, 'light', { inset: 229 }],
    ['narrow-dark', { width: 600, height: 700 }, 'dark', { inset: 0 }],
  ] as const)('draws %s without errors', async (name, viewport, scheme, options) => {
    const page = await pages.open({ ...options, conversationId: 'chat-mock-medication-review' }, viewport, scheme);
    await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
    await page.waitForFunction(() => [...document.images].every((image) => image.complete));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page.screenshot({ path: join(screens, `${name}.png`) });
    expect((page as unknown as { errors: string[] }).errors).toEqual([]);
  });
});
