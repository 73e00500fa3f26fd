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
import { RESTORE_SET_ASIDE_REASON, UNREADABLE_KEPT_ERROR, UNREADABLE_REASON } from '../../client/store/persistent-adapter.ts';
import { BANNER_TEXTS } from '../../client/surfaces/storage-banner/banner-text.ts';
import {
  board,
  deleteDatabase,
  rawCount,
  rawGet,
  rawKeys,
  readLoadAttempts,
  seedSnapshots,
  storeBoardTooDeepToRead,
  upgradeDatabaseTo,
} from './store.test-support.ts';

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

/**
 * A fake fault, named as one: the next reads of the live board, or openings of the database, that
 * a page's session storage asks for fail as a damaged profile's would. Chromium offers no way to
 * make them fail on demand; everything else is the real database.
 */
function injectDatabaseFaults(): void {
  const take = (name: string) => {
    const left = Number(sessionStorage.getItem(name) ?? 0);
    if (left <= 0) return false;
    sessionStorage.setItem(name, String(left - 1));
    return true;
  };
  const get = IDBObjectStore.prototype.get;
  IDBObjectStore.prototype.get = function (this: IDBObjectStore, key: IDBValidKey | IDBKeyRange) {
    if (key === 'active-board' && take('fault:live-read')) throw new DOMException('The stored board could not be read', 'UnknownError');
    return get.call(this, key);
  };
  const openDatabase = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (this: IDBFactory, name: string, version?: number) {
    if (take('fault:open')) throw new DOMException('The database could not be opened', 'UnknownError');
    return openDatabase.call(this, name, version);
  };
}

describe('a stored board that cannot be read', () => {
  const unreadableText = BANNER_TEXTS.unreadable!;
  const status = (page: Page) => page.evaluate((policy) => (window as unknown as WithHarness).storeHarness.saveStatus(policy), POLICY);
  const items = (page: Page) => page.evaluate(() => (window as unknown as WithHarness).storeHarness.boardItems());
  const startBoard = (page: Page) => page.evaluate((policy) => (window as unknown as WithHarness).storeHarness.startBoard(policy), POLICY);
  const send = (page: Page, id: string) =>
    page.evaluate((id) => (window as unknown as WithHarness).storeHarness.sendQueuedTurn(id, 'a new message'), id);
  const restoreFromConsole = (page: Page) =>
    page.evaluate(() => (window as unknown as { restoreQuarantinedSnapshot(): Promise<string | null> }).restoreQuarantinedSnapshot());
  const earlier = { ...board(), version: 3, quarantinedAt: '2026-01-01T00:00:00.000Z', quarantineReason: 'reset requested from the crash surface' };

  it('a board stored deeper than Chromium reads back is kept where it is and never written over; the banner says so', async () => {
    const page = await open();
    await seedSnapshots(page, { 'quarantine-2026-01-01T00:00:00.000Z': earlier });
    expect(await storeBoardTooDeepToRead(page)).toBeGreaterThan(1000);
    // What the browser itself makes of it: the record is there, its value does not come back.
    expect([await rawCount(page, 'active-board'), await rawGet(page, 'snapshots', 'active-board')]).toEqual([1, null]);

    await page.reload();
    await startBoard(page);
    const banner = page.getByRole('status');
    await expect.poll(() => banner.innerText()).toContain(unreadableText.label);
    expect(await banner.innerText()).toContain(unreadableText.line);
    expect(page.consoleLines).toContain(UNREADABLE_KEPT_ERROR);

    // A change is held in memory only: its turn cannot be stored, the status stays.
    await send(page, 'turn-local-a-0');
    await expect.poll(async () => lifecycleIn(await items(page), 'turn-local-a-0'), { timeout: 5000 }).toBe('failed');
    expect(await status(page)).toBe('unreadable');
    // Nor can the console's restore put the older board over it.
    expect(await restoreFromConsole(page)).toBeNull();
    expect([await rawCount(page, 'active-board'), await rawGet(page, 'snapshots', 'active-board')]).toEqual([1, null]);
    expect(await rawGet(page, 'snapshots', 'quarantine-2026-01-01T00:00:00.000Z')).toEqual(earlier);
  });

  const stored = { ...board(), version: 5 };
  /** A page life that starts the board over a stored one, with the next `count` of a fault. */
  async function startWithFault(fault: 'fault:live-read' | 'fault:open', count: number) {
    await context.addInitScript(injectDatabaseFaults);
    const page = await open();
    await seedSnapshots(page, { 'active-board': stored });
    await page.evaluate(([fault, count]) => sessionStorage.setItem(fault, String(count)), [fault, count] as const);
    await page.reload();
    await startBoard(page);
    return { page, banner: page.getByRole('status') };
  }

  it('a board whose read fails at start is set aside before any save, and the console restore brings it back', async () => {
    const { page, banner } = await startWithFault('fault:live-read', 1);
    await expect.poll(() => banner.innerText()).toContain(unreadableText.label);
    const warning = page.consoleLines.find((line) => line.startsWith('[pocketparley] Snapshot quarantined as "quarantine-'));
    expect(warning).toContain(`(${UNREADABLE_REASON}). Nothing was deleted — recover it with restoreQuarantinedSnapshot().`);
    const setAside = /"(quarantine-[^"]+)"/.exec(warning!)![1]!;
    expect(await rawGet(page, 'snapshots', setAside)).toEqual({ ...stored, quarantinedAt: setAside.slice('quarantine-'.length), quarantineReason: UNREADABLE_REASON });

    // Saving goes on, into a new live board; the banner keeps saying what happened to the old one.
    await send(page, 'turn-local-a-0');
    await expect.poll(async () => lifecycleIn(await items(page), 'turn-local-a-0'), { timeout: 5000 }).toBe('stored');
    expect(await status(page)).toBe('unreadable');
    expect(await banner.innerText()).toContain(unreadableText.label);
    const live = (await rawGet(page, 'snapshots', 'active-board')) as { items: { id: string }[] };
    expect(live.items.map((item) => item.id)).toContain('turn-local-a-0');
    expect(await rawGet(page, 'snapshots', setAside)).toMatchObject(stored);

    // The console's restore puts it back live, sets this session's board aside, and reloads.
    await Promise.all([page.waitForEvent('load'), restoreFromConsole(page).catch(() => null)]);
    await startBoard(page);
    expect(await status(page)).toBe('development');
    await expect.poll(() => banner.count()).toBe(0);
    expect(await rawGet(page, 'snapshots', 'active-board')).toMatchObject({ items: expect.arrayContaining(stored.items), groupingMode: 'feeling' });
    // The copy it came back from stays, as every quarantined copy does.
    const keys = await rawKeys(page, 'snapshots');
    expect(keys).toHaveLength(3);
    expect(keys).toContain(setAside);
    const sessionBoard = keys.find((key) => key !== 'active-board' && key !== setAside)!;
    expect(await rawGet(page, 'snapshots', sessionBoard)).toMatchObject({ quarantineReason: RESTORE_SET_ASIDE_REASON });
  });

  it('a database that cannot be opened at start: the stored board is set aside by the first save, not written over', async () => {
    // The load's read and its look for a record to set aside both fail.
    const { page, banner } = await startWithFault('fault:open', 2);
    await expect.poll(() => banner.innerText()).toContain(BANNER_TEXTS.memory!.label);

    await send(page, 'turn-local-a-0');
    await expect.poll(async () => lifecycleIn(await items(page), 'turn-local-a-0'), { timeout: 5000 }).toBe('stored');
    await expect.poll(() => banner.innerText()).toContain(unreadableText.label);
    const setAside = (await rawKeys(page, 'snapshots')).filter((key) => key.startsWith('quarantine-'));
    expect(setAside).toHaveLength(1);
    expect(await rawGet(page, 'snapshots', setAside[0]!)).toMatchObject({ ...stored, quarantineReason: UNREADABLE_REASON });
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
