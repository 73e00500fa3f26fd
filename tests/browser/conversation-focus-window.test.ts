// The reel and spatial focus inside the main window, built as the host serves it: while either
// holds the scene no other conversation can be switched to.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);

async function open(): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(pages.server.origin + '/');
  await page.locator('.main-window').waitFor();
  await page.getByRole('button', { name: 'Open Sleep notes in media focus' }).waitFor();
  return page;
}

const activeCard = (page: Page) => page.getByRole('list', { name: 'Conversations' }).locator('[aria-current="true"]').textContent();
const scene = (page: Page) => page.locator('.conversation-frame [data-conversation-scene-owner]').first().getAttribute('data-conversation-scene-owner');

describe('the reel and the focus in the main window', () => {
  it.each([
    ['media-reel', (page: Page) => page.getByRole('button', { name: 'Open Sleep notes in media focus' }).click()],
    [
      'spatial-focus',
      async (page: Page) => {
        const media = page.getByRole('article', { name: 'Your media: Sleep notes' });
        await media.hover();
        await media.getByRole('button', { name: 'Open in spatial focus' }).click();
      },
    ],
  ] as const)('%s blocks switching conversations until Escape closes it', async (owner, openIt) => {
    const page = await open();
    await page.getByRole('button', { name: /jump to the start or the end/ }).click();
    await openIt(page);
    await expect.poll(() => scene(page)).toBe(owner);
    await page.getByRole('list', { name: 'Conversations' }).getByRole('button', { name: /^Incognito/ }).click();
    expect(await activeCard(page)).toBe('Sleep check-in');

    await page.keyboard.press('Escape');
    await expect.poll(() => scene(page), { timeout: 3000 }).toBe('rest');
    await page.getByRole('list', { name: 'Conversations' }).getByRole('button', { name: /^Incognito/ }).click();
    await expect.poll(() => activeCard(page)).toBe('IncognitoNot saved');
    expect(page.errors).toEqual([]);
  });
});
