import { describe, expect, it } from 'vitest';
import { modulePagePerFile } from '../../tests/support/module-page.ts';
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

const modulePage = modulePagePerFile({
    events: '/client/boards/page-events.browser.ts',
    store: '/client/boards/board-store.ts',
    startup: '/client/boards/startup.ts',
    prefs: '/client/frame/preferences.ts',
  });

describe('board page events in a real page', () => {
  it('a widget patch dispatched on the window reaches the board, an incomplete one does not', async () => {
    const result = await modulePage().evaluate(() => {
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
    const flushes = await modulePage().evaluate(() => {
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
