// Shared by the store's browser suites: pages of one origin with the store's modules loaded, and
// direct access to the real database the way a developer's database tools would see it.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { INLINE_KEY_STORES, OBJECT_STORES, STORE_DATABASE_VERSION, type SnapshotInput } from '../../client/store/snapshot.ts';
import { launchChromium } from '../support/chromium.ts';
import { loadModules, type ModuleServer } from '../support/module-server.ts';

export const DATABASE = 'pocketparley-clinical-development';

/** A page of the module server's origin with the page's store loaded as window.__modules.store. */
export async function storePage(context: BrowserContext, server: ModuleServer): Promise<Page & { consoleLines: string[] }> {
  const page = (await context.newPage()) as Page & { consoleLines: string[] };
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  await page.goto(server.blankPage);
  await loadModules(page, { store: '/tests/support/page-store.ts' });
  return page;
}

/** A new page life: reload and load the modules again (module state starts afresh). */
export async function reloadStore(page: Page): Promise<void> {
  await page.reload();
  await loadModules(page, { store: '/tests/support/page-store.ts' });
}

/**
 * One server and one Chromium for the file, a fresh context (so a fresh origin storage) for every
 * test. Read the fields inside tests and hooks; they are filled before the first test runs.
 */
export function browserPerFile<S extends { stop(): Promise<void> }>(startServer: () => Promise<S>) {
  const state = {} as { server: S; browser: Browser; context: BrowserContext };
  beforeAll(async () => {
    [state.server, state.browser] = await Promise.all([startServer(), launchChromium()]);
  });
  afterAll(async () => {
    await state.browser?.close();
    await state.server?.stop();
  });
  beforeEach(async () => {
    state.context = await state.browser.newContext();
  });
  afterEach(async () => {
    await state.context?.close();
  });
  return state;
}

// The helpers below run inside the page; they open the database without a version so that they
// never upgrade it, and only once it exists.

export function rawGet(page: Page, store: string, key: string): Promise<unknown> {
  return page.evaluate(
    ([name, store, key]) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const request = db.transaction(store, 'readonly').objectStore(store).get(key);
          request.onsuccess = () => {
            db.close();
            resolve(request.result);
          };
          request.onerror = () => reject(request.error);
        };
      }),
    [DATABASE, store, key] as const,
  );
}

export function rawKeys(page: Page, store: string): Promise<string[]> {
  return page.evaluate(
    ([name, store]) =>
      new Promise<string[]>((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const request = db.transaction(store, 'readonly').objectStore(store).getAllKeys();
          request.onsuccess = () => {
            db.close();
            resolve(request.result.map(String));
          };
          request.onerror = () => reject(request.error);
        };
      }),
    [DATABASE, store] as const,
  );
}

export function rawPut(page: Page, store: string, value: unknown, key?: string): Promise<void> {
  return page.evaluate(
    ([name, store, value, key]) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction(store, 'readwrite');
          if (key === null) tx.objectStore(store).put(value);
          else tx.objectStore(store).put(value, key);
          tx.oncomplete = () => {
            db.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    [DATABASE, store, value, key ?? null] as const,
  );
}

/** The database's version and stores, or null when it does not exist. */
export function databaseShape(page: Page): Promise<{ version: number; stores: string[] } | null> {
  return page.evaluate(async (name) => {
    const known = await indexedDB.databases();
    if (!known.some((db) => db.name === name)) return null;
    return new Promise((resolve, reject) => {
      const open = indexedDB.open(name);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const shape = { version: db.version, stores: [...db.objectStoreNames].sort() };
        db.close();
        resolve(shape);
      };
    });
  }, DATABASE);
}

/** The database as this build makes it, holding the given records of "snapshots" by key. */
export function seedSnapshots(page: Page, records: Record<string, unknown>): Promise<void> {
  return page.evaluate(
    ([name, version, stores, inline, records]) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open(name, version);
        open.onupgradeneeded = () => {
          for (const store of stores) open.result.createObjectStore(store, inline.includes(store) ? { keyPath: 'id' } : {});
        };
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction('snapshots', 'readwrite');
          for (const [key, value] of Object.entries(records)) tx.objectStore('snapshots').put(value, key);
          tx.oncomplete = () => {
            db.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    [DATABASE, STORE_DATABASE_VERSION, OBJECT_STORES, INLINE_KEY_STORES, records] as const,
  );
}

/**
 * Puts live the deepest board the database will take: a note moved into recovery, its tombstone
 * moved into recovery, and so on. Chromium stores it, then reads it back as null. Resolves the
 * number of tombstones.
 */
export function storeBoardTooDeepToRead(page: Page): Promise<number> {
  return page.evaluate(
    (name) =>
      new Promise<number>((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const boardOf = (depth: number) => {
            let block: unknown = { id: 'note-1-text-0', type: 'text', text: 'Ask about sleep' };
            for (let i = 0; i < depth; i++) {
              block = {
                id: `tombstone-${i}`, type: 'tombstone', deletionId: `${i}`, nativeItemId: 'note-1', originalBlocks: [block],
                originalLabel: 'Message', deletedAt: '2026-03-01T10:00:00.000Z', deletedBy: 'local-development-user', recoverable: true,
              };
            }
            const note = { id: 'note-1', workspaceId: 'ws-default', type: 'text', name: 'Ask about sleep', title: 'Ask about sleep', content: 'Ask about sleep', description: '', createdAt: '2026-03-01T10:00:00.000Z', blocks: [block] };
            return { items: [note], workspaces: [{ id: 'ws-default', name: 'Library', color: '#64748b', kind: 'board' }], activeWorkspaceId: 'ws-default', groupingMode: 'status', version: 7 };
          };
          const fits = (depth: number) => {
            const tx = db.transaction('snapshots', 'readwrite');
            try {
              tx.objectStore('snapshots').put(boardOf(depth), 'active-board');
              return true;
            } catch {
              return false;
            } finally {
              tx.abort();
            }
          };
          let low = 1;
          let high = 20_000;
          while (low < high) {
            const middle = Math.ceil((low + high) / 2);
            if (fits(middle)) low = middle;
            else high = middle - 1;
          }
          const tx = db.transaction('snapshots', 'readwrite');
          tx.objectStore('snapshots').put(boardOf(low), 'active-board');
          tx.oncomplete = () => {
            db.close();
            resolve(low);
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    DATABASE,
  );
}

/** How many records "snapshots" holds under `key`: 1 for one that exists, even if it reads as null. */
export function rawCount(page: Page, key: string): Promise<number> {
  return page.evaluate(
    ([name, key]) =>
      new Promise<number>((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const request = db.transaction('snapshots', 'readonly').objectStore('snapshots').count(key);
          request.onsuccess = () => {
            db.close();
            resolve(request.result);
          };
          request.onerror = () => reject(request.error);
        };
      }),
    [DATABASE, key] as const,
  );
}

/** What a newer build does in another window: upgrade the database past this build's version. */
export function upgradeDatabaseTo(page: Page, version: number): Promise<void> {
  return page.evaluate(
    ([name, version]) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open(name, version);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          open.result.close();
          resolve();
        };
      }),
    [DATABASE, version] as const,
  );
}

export function deleteDatabase(page: Page): Promise<void> {
  return page.evaluate(
    (name) =>
      new Promise<void>((resolve, reject) => {
        const request = indexedDB.deleteDatabase(name);
        request.onsuccess = () => resolve();
        request.onerror = () => reject(request.error);
      }),
    DATABASE,
  );
}

export function readLoadAttempts(page: Page): Promise<string | null> {
  return page.evaluate(() => localStorage.getItem('pocketparley:snapshot-load-attempts'));
}

/** A minimal board with one note on the Library home and the given extra workspaces and items. */
export function board(extra: { items?: unknown[]; workspaces?: unknown[]; activeWorkspaceId?: string } = {}): SnapshotInput {
  const snapshot = {
    items: [
      { id: 'note-1', workspaceId: 'ws-default', type: 'text', name: 'Ask about sleep', title: 'Ask about sleep', content: 'Ask about sleep', description: '', createdAt: '2026-03-01T10:00:00.000Z', status: 'to-discuss' },
      ...(extra.items ?? []),
    ],
    workspaces: [
      { id: 'ws-pocketparley', name: 'Sleep check-in', color: '#8b5cf6', kind: 'conversation' },
      { id: 'ws-default', name: 'Halvera One', color: '#6366f1', kind: 'board' },
      ...(extra.workspaces ?? []),
    ],
    activeWorkspaceId: extra.activeWorkspaceId ?? 'ws-pocketparley',
    groupingMode: 'feeling',
  };
  return snapshot as unknown as SnapshotInput;
}
