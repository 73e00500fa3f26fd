// Boot in real Chromium against the built client served exactly as the host serves it (the
// development server over the embedded table): the board root, the routes, the crash surface, the
// load-attempt counter and its quarantine, and a start without the database.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { DATABASE, board, browserPerFile, rawGet, rawKeys, rawPut, readLoadAttempts } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);

/**
 * "paused": timers stand still unless a test moves them, so no start counts as healthy by accident.
 * "natural": time flows, and a test may jump it forward (React's suspense timers need it to flow).
 */
async function open(path: string, options: { clock?: 'paused' | 'natural' } = {}): Promise<Page & { consoleLines: string[] }> {
  const page = (await pages.context.newPage()) as Page & { consoleLines: string[] };
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  const start = Date.now();
  await page.clock.install({ time: start });
  if ((options.clock ?? 'paused') === 'paused') await page.clock.pauseAt(start + 1000);
  await page.goto(pages.server.origin + path);
  return page;
}

const boardRoot = (page: Page) => page.locator('#root > .board-root');
const rootHtml = (page: Page) => page.evaluate(() => document.getElementById('root')!.innerHTML);

/** Another window holds the database open at an older version and does not step aside. */
async function holdDatabaseOpen(page: Page): Promise<void> {
  await page.evaluate(
    (name) =>
      new Promise<void>((resolve) => {
        const request = indexedDB.open(name, 1);
        request.onsuccess = () => {
          (window as unknown as { held: IDBDatabase }).held = request.result;
          resolve();
        };
      }),
    DATABASE,
  );
}

describe('the board root', () => {
  it('names the experience before the board has loaded, renders nothing inside it until then, and the main window after', async () => {
    const holder = await open('/nowhere');
    await holdDatabaseOpen(holder);
    const page = await open('/');
    await expect.poll(() => boardRoot(page).getAttribute('data-experience')).toBe('rovora');
    expect(await boardRoot(page).getAttribute('data-board')).toBe('loading');
    expect(await boardRoot(page).innerHTML()).toBe('');
    expect(await boardRoot(page).evaluate((el) => getComputedStyle(el).backgroundColor)).toBe('rgb(247, 247, 247)');
    await holder.evaluate(() => (window as unknown as { held: IDBDatabase }).held.close());
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    expect(await boardRoot(page).locator(':scope > *').evaluateAll((children) => children.map((child) => child.className))).toEqual(['main-window']);
    expect(await boardRoot(page).evaluate((el) => el.getBoundingClientRect().height)).toBe(await page.evaluate(() => innerHeight));
  });

  it('a first start with an empty database counts one load; staying up 4 s counts it healthy', async () => {
    const page = await open('/');
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    expect(await rawKeys(page, 'snapshots')).toEqual([]);
    expect(await readLoadAttempts(page)).toBe('1');
    await page.clock.runFor(3900);
    expect(await readLoadAttempts(page)).toBe('1');
    await page.clock.runFor(200);
    expect(await readLoadAttempts(page)).toBeNull();
  });

  it('three starts that end within 4 s quarantine the board on the fourth, which opens the default board', async () => {
    const page = await open('/');
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    await rawPut(page, 'snapshots', { ...board(), version: 5 }, 'active-board');
    for (const count of ['2', '3']) {
      await page.reload();
      await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
      expect(await readLoadAttempts(page)).toBe(count);
    }
    const live = (await rawGet(page, 'snapshots', 'active-board')) as { items: { id: string }[] };
    expect(live.items.map((i) => i.id)).toContain('note-1');

    await page.reload();
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    const keys = await rawKeys(page, 'snapshots');
    expect(keys).toHaveLength(1);
    const key = keys[0]!;
    expect(key).toMatch(/^quarantine-/);
    expect(await rawGet(page, 'snapshots', key)).toEqual({
      ...live,
      quarantinedAt: key.slice('quarantine-'.length),
      quarantineReason: '3 consecutive loads ended in a crash',
    });
    expect(page.consoleLines).toContain(
      `[pocketparley] Snapshot quarantined as "${key}" (3 consecutive loads ended in a crash). Nothing was deleted — recover it with restoreQuarantinedSnapshot().`,
    );
    expect(await readLoadAttempts(page)).toBe('1');

    // The warning's recovery is real: from the console it puts the board back and reloads.
    await page.evaluate(() => (window as unknown as { restoreQuarantinedSnapshot(): Promise<unknown> }).restoreQuarantinedSnapshot());
    await page.waitForLoadState('load');
    await expect.poll(() => rawGet(page, 'snapshots', 'active-board').then((r) => (r as { items?: unknown[] } | undefined)?.items?.length)).toBeGreaterThan(0);
  });
});

describe('routes', () => {
  it('a path that matches no route renders nothing, and no crash surface', async () => {
    const page = await open('/no/such/page', { clock: 'natural' });
    await page.waitForLoadState('networkidle');
    // Boot ran (it installs the console recovery) and the router rendered nothing for this path.
    expect(await page.evaluate(() => typeof (window as unknown as { restoreQuarantinedSnapshot?: unknown }).restoreQuarantinedSnapshot)).toBe('function');
    expect(await rootHtml(page)).toBe('');
  });

  it('a lazily loaded surface shows a canvas-coloured block while its code arrives, once per page life', async () => {
    let release: () => void = () => undefined;
    const arrived = new Promise<void>((resolve) => (release = resolve));
    const requests: string[] = [];
    await pages.context.route(/\/assets\/mode-route-[^/]+\.js$/, async (route) => {
      requests.push(route.request().url());
      await arrived;
      await route.continue();
    });
    const page = await open('/mode', { clock: 'natural' });
    const fallback = page.locator('#root > .canvas-fallback');
    await expect.poll(() => fallback.count()).toBe(1);
    expect(await fallback.evaluate((el) => [getComputedStyle(el).backgroundColor, el.getBoundingClientRect().height])).toEqual([
      'rgb(247, 247, 247)',
      await page.evaluate(() => innerHeight),
    ]);
    release();
    await expect.poll(() => rootHtml(page)).toBe('');
    // Leave and come back within the page: the loaded code is used, nothing is fetched again.
    await page.evaluate(() => {
      history.pushState(null, '', '/nowhere');
      dispatchEvent(new PopStateEvent('popstate'));
      history.pushState(null, '', '/mode');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    expect(await rootHtml(page)).toBe('');
    expect(requests).toHaveLength(1);
  });
});

describe('the crash surface', () => {
  it('a surface whose code fails to load shows the crash surface; the crash keeps the counter raised', async () => {
    await pages.context.route(/\/assets\/mode-route-[^/]+\.js$/, (route) => route.abort());
    const page = await open('/', { clock: 'natural' });
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    // Go to the mode surface within this page life: its code cannot be fetched.
    await page.evaluate(() => {
      history.pushState(null, '', '/mode');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    const surface = page.locator('.crash-surface');
    await expect.poll(() => surface.count()).toBe(1);
    expect(await page.locator('.crash-surface__eyebrow').textContent()).toBe('Something gave way');
    expect(await page.locator('.crash-surface__heading').textContent()).toBe('The board stopped mid-thought.');
    expect(await page.locator('.crash-surface__body').textContent()).toBe(
      'Nothing was lost — your notes are still on this device. Try the view again first; it usually comes back.',
    );
    expect(await page.locator('.crash-surface__box-label').textContent()).toBe('What broke');
    expect(await page.locator('.crash-surface__message').textContent()).toMatch(/dynamically imported module|Importing a module script failed/);
    expect(await page.locator('.crash-surface__footnote').textContent()).toBe(
      'Reset files the current board away under a dated key and starts clean. It is kept, not deleted.',
    );
    expect(page.consoleLines.some((line) => line.startsWith('[pocketparley] Render crashed'))).toBe(true);

    // The error persists: "Try again" shows the surface again, and the counter is never cleared.
    await page.getByRole('button', { name: 'Try again' }).click();
    await expect.poll(() => surface.count()).toBe(1);
    await page.clock.runFor(5000);
    expect(await readLoadAttempts(page)).toBe('1');
  });

  it('reset needs two presses, files the board away and reloads onto the default board', async () => {
    await pages.context.route(/\/assets\/mode-route-[^/]+\.js$/, (route) => route.abort());
    const page = await open('/', { clock: 'natural' });
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    await rawPut(page, 'snapshots', { ...board(), version: 3 }, 'active-board');
    await page.evaluate(() => {
      history.pushState(null, '', '/mode');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    const reset = page.locator('.crash-surface__secondary');
    await expect.poll(() => reset.textContent()).toBe('Reset local view state');
    await reset.click();
    expect(await reset.textContent()).toBe('Confirm — set aside and reload');
    expect(await rawKeys(page, 'snapshots')).toEqual(['active-board']);

    const reloaded = page.waitForEvent('load');
    await reset.click();
    await reloaded;
    const keys = await rawKeys(page, 'snapshots');
    expect(keys).toHaveLength(1);
    expect(await rawGet(page, 'snapshots', keys[0]!)).toMatchObject({ ...board(), version: 3, quarantineReason: 'reset requested from the crash surface' });
    expect(await readLoadAttempts(page)).toBeNull();
    await page.goto(pages.server.origin + '/');
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    expect(await rawKeys(page, 'snapshots')).toEqual(keys);
  });
});

describe('a start without the on-device database', () => {
  it('runs from memory: the board root opens and the banner reads "TEMPORARY SESSION", collapsible and reopenable', async () => {
    await pages.context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const page = await open('/');
    await expect.poll(() => boardRoot(page).getAttribute('data-board')).toBe('ready');
    // The conversation surface keeps a polite status line of its own; the banner is the one that names the session.
    const banner = page.getByRole('status').filter({ hasText: 'TEMPORARY SESSION' });
    await expect.poll(() => banner.count()).toBe(1);
    expect(await banner.innerText()).toContain('TEMPORARY SESSION');
    expect(await banner.innerText()).toContain(
      'Halvera could not open its on-device library. Export your conversations before closing the app.',
    );
    expect(await banner.getAttribute('aria-live')).toBe('polite');
    const box = await banner.boundingBox();
    const width = await page.evaluate(() => innerWidth);
    expect(box!.width).toBeLessThanOrEqual(Math.min(560, width - 32));
    expect(Math.abs(box!.x + box!.width / 2 - width / 2)).toBeLessThan(1);

    await page.getByRole('button', { name: 'Collapse' }).click();
    const reopen = page.getByTitle('On-device saving needs attention — press to reopen');
    expect(await reopen.innerText()).toBe('TEMPORARY SESSION');
    expect(await page.getByRole('button', { name: 'Export backup now' }).count()).toBe(0);
    await reopen.click();
    expect(await page.getByRole('button', { name: 'Export backup now' }).count()).toBe(1);
    expect(page.consoleLines.some((line) => line.startsWith('[pocketparley] IndexedDB unavailable; using memory-only development storage'))).toBe(true);
  });
});
