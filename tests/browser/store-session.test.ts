// The store as the main window will use it, in real Chromium against the real IndexedDB: the board's
// autosave through a database that fails and comes back, the storage banner that follows the save
// status, the crash boundary, and clearing the temporary conversation.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type * as Harness from './store-harness.tsx';
import { launchChromium } from '../support/chromium.ts';
import { bundleHarness } from '../support/bundle-harness.ts';
import { deleteDatabase, rawGet, readLoadAttempts, upgradeDatabaseTo } from './store.test-support.ts';

type WithHarness = { storeHarness: typeof Harness };

let server: Server;
let origin: string;
let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  const [harness, launched] = await Promise.all([bundleHarness('tests/browser/store-harness.tsx', 'storeHarness'), launchChromium()]);
  browser = launched;
  server = createServer((req, res) => {
    if (req.url === '/harness.js') res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' }).end(harness.js);
    else res.writeHead(200, { 'content-type': 'text/html' }).end(
      `<!doctype html><html><head><meta charset="utf-8"><style>${harness.css}</style><script src="/harness.js"></script></head><body></body></html>`,
    );
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(async () => {
  await browser?.close();
  server?.closeAllConnections();
  await new Promise((resolve) => server?.close(resolve));
});
beforeEach(async () => {
  context = await browser.newContext();
});
afterEach(async () => {
  await context.close();
});

async function open(): Promise<Page & { consoleLines: string[] }> {
  const page = (await context.newPage()) as Page & { consoleLines: string[] };
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  await page.goto(origin);
  return page;
}

const POLICY = 'indexeddb-development';
const lifecycleIn = (items: { id: string; lifecycle?: string }[], id: string) => items.find((item) => item.id === id)?.lifecycle;

describe('the board kept through a failing database', () => {
  it('a failed write: "CHANGES NOT SAVED" opens again, its turns fail, nothing is lost; the next change saves it all', async () => {
    const page = await open();
    // A newer build upgraded the database: this build can neither read nor write it.
    await upgradeDatabaseTo(page, 9);
    await page.evaluate((policy) => (window as unknown as WithHarness).storeHarness.startBoard(policy), POLICY);
    const banner = page.getByRole('status');
    await expect.poll(() => banner.innerText()).toContain('TEMPORARY SESSION');
    await page.getByRole('button', { name: 'Collapse' }).click();
    await expect.poll(() => page.getByTitle('On-device saving needs attention — press to reopen').count()).toBe(1);

    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.sendQueuedTurn('turn-local-a-0', 'first message'));
    const items = () => page.evaluate(() => (window as unknown as WithHarness).storeHarness.boardItems());
    await expect.poll(async () => lifecycleIn(await items(), 'turn-local-a-0'), { timeout: 5000 }).toBe('failed');
    expect(await page.evaluate((policy) => (window as unknown as WithHarness).storeHarness.saveStatus(policy), POLICY)).toBe('error');
    expect(await banner.innerText()).toContain('CHANGES NOT SAVED');
    expect(await banner.innerText()).toContain(
      'Halvera could not save the latest changes on this device. Export your conversations before closing the app.',
    );
    expect(await page.getByRole('button', { name: 'Export backup now' }).count()).toBe(1);
    expect((await items()).length).toBeGreaterThan(1);
    expect(page.consoleLines.some((line) => line.startsWith('[pocketparley] Local development save failed'))).toBe(true);

    // The database is back; the next change writes everything held in memory.
    await deleteDatabase(page);
    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.sendQueuedTurn('turn-local-b-0', 'second message'));
    await expect.poll(async () => lifecycleIn(await items(), 'turn-local-b-0'), { timeout: 5000 }).toBe('stored');
    expect(await page.evaluate((policy) => (window as unknown as WithHarness).storeHarness.saveStatus(policy), POLICY)).toBe('development');
    await expect.poll(() => banner.count()).toBe(0);
    await expect.poll(
      async () => {
        const live = (await rawGet(page, 'snapshots', 'active-board')) as { items: { id: string; lifecycle?: string }[] } | undefined;
        return live ? [lifecycleIn(live.items, 'turn-local-a-0'), lifecycleIn(live.items, 'turn-local-b-0'), live.items.length] : null;
      },
      { timeout: 5000 },
    ).toEqual(['failed', 'stored', (await items()).length]);
  });
});

describe('the crash boundary', () => {
  it('"Try again" rebuilds the subtree from scratch and counts the start healthy 4 s later', async () => {
    const page = await open();
    await page.clock.install();
    await page.evaluate(() => localStorage.setItem('pocketparley:snapshot-load-attempts', '2'));
    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.mountCrashBoundary());
    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.setCrash('The layout lost its columns'));
    await expect.poll(() => page.locator('.crash-surface__message').textContent()).toBe('The layout lost its columns');
    expect(page.consoleLines.some((line) => line.startsWith('[pocketparley] Render crashed'))).toBe(true);
    await page.clock.runFor(5000);
    expect(await readLoadAttempts(page)).toBe('2');

    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.setCrash(null));
    await page.getByRole('button', { name: 'Try again' }).click();
    await expect.poll(() => page.getByTestId('healthy').count()).toBe(1);
    expect(await page.evaluate(() => (window as unknown as WithHarness).storeHarness.crashCounts().mounts)).toBe(2);
    await page.clock.runFor(3900);
    expect(await readLoadAttempts(page)).toBe('2');
    await page.clock.runFor(200);
    expect(await readLoadAttempts(page)).toBeNull();
  });

  it('an error without a message reads "An unnamed render error."; reset asks twice, then sets aside and reloads', async () => {
    const page = await open();
    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.mountCrashBoundary());
    await page.evaluate(() => (window as unknown as WithHarness).storeHarness.setCrash(''));
    await expect.poll(() => page.locator('.crash-surface__message').textContent()).toBe('An unnamed render error.');
    const reset = page.locator('.crash-surface__secondary');
    await reset.click();
    expect([await reset.textContent(), await reset.isDisabled()]).toEqual(['Confirm — set aside and reload', false]);
    expect(await page.evaluate(() => (window as unknown as WithHarness).storeHarness.crashCounts().reloads)).toBe(0);
    await reset.click();
    expect([await reset.textContent(), await reset.isDisabled()]).toEqual(['Setting aside…', true]);
    await expect.poll(() => page.evaluate(() => (window as unknown as WithHarness).storeHarness.crashCounts().reloads)).toBe(1);
  });
});

describe('the temporary conversation', () => {
  it('clearing it releases the object addresses of its media and resets its record', async () => {
    const page = await open();
    const outcome = await page.evaluate(() => (window as unknown as WithHarness).storeHarness.clearTemporaryWithImage());
    expect(outcome).toEqual({ before: 200, after: 'TypeError', reset: 'Incognito' });
  });
});
