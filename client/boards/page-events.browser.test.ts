import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../../tests/support/chromium.ts';
import { loadModules, startModuleServer, type ModuleServer } from '../../tests/support/module-server.ts';
import type * as PageEvents from './page-events.browser.ts';
import type * as BoardStore from './board-store.ts';
import type * as Startup from './startup.ts';
import type * as Preferences from '../frame/preferences.ts';

interface Modules {
  events: typeof PageEvents;
  store: typeof BoardStore;
  startup: typeof Startup;
  prefs: typeof Preferences;
}

let server: ModuleServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = await startModuleServer();
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(server.blankPage);
  await loadModules(page, {
    events: '/client/boards/page-events.browser.ts',
    store: '/client/boards/board-store.ts',
    startup: '/client/boards/startup.ts',
    prefs: '/client/frame/preferences.ts',
  });
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

describe('board page events in a real page', () => {
  it('a widget patch dispatched on the window reaches the board, an incomplete one does not', async () => {
    const result = await page.evaluate(() => {
      const m = (window as unknown as { __modules: Modules }).__modules;
      const start = m.startup.startWorkspaceState(null, m.prefs.memoryStore(), Date.now());
      const board = m.store.createBoardStore(start, { now: () => Date.now(), reducedMotion: () => false, preferences: m.prefs.memoryStore() });
      const dispose = m.events.listenForWidgetUpdates((detail) => board.applyWidgetUpdate(detail));
      m.events.dispatchWidgetUpdate('widget-mood', { moodValue: 91 });
      window.dispatchEvent(new CustomEvent('pocketparley:widget-update', { detail: { patch: { moodValue: 5 } } }));
      const mood = () => board.getSnapshot().items.find((item) => item.id === 'widget-mood')?.moodValue;
      const afterPatch = mood();
      dispose();
      m.events.dispatchWidgetUpdate('widget-mood', { moodValue: 12 });
      return { afterPatch, afterDispose: mood() };
    });
    expect(result).toEqual({ afterPatch: 91, afterDispose: 91 });
  });

  it('page hide, unload and a hidden page each flush, until disposed', async () => {
    const flushes = await page.evaluate(() => {
      const m = (window as unknown as { __modules: Modules }).__modules;
      let count = 0;
      const dispose = m.events.flushWhenPageLeaves(() => (count += 1));
      window.dispatchEvent(new Event('pagehide'));
      window.dispatchEvent(new Event('beforeunload'));
      // A headless page cannot be hidden for real; the visibility state is stood in for.
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      const seen = count;
      dispose();
      window.dispatchEvent(new Event('pagehide'));
      return [seen, count];
    });
    expect(flushes).toEqual([3, 3]);
  });
});
