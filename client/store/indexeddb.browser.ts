// The on-device database. Every operation opens it afresh, runs one transaction on one store,
// waits for the request and then for the transaction, and closes it again: a window never holds a
// connection that would block another window's upgrade.
import type { StoreDatabase } from './persistent-adapter.ts';
import { INLINE_KEY_STORES, LIVE_SNAPSHOT_KEY, OBJECT_STORES, QUARANTINE_KEY_PREFIX, STORE_DATABASE_NAME, STORE_DATABASE_VERSION, type ObjectStoreName } from './snapshot.ts';

export interface DatabaseTarget {
  name: string;
  version: number;
  stores: readonly ObjectStoreName[];
  inlineKeyStores: readonly ObjectStoreName[];
}

export const storeDatabaseTarget: DatabaseTarget = {
  name: STORE_DATABASE_NAME,
  version: STORE_DATABASE_VERSION,
  stores: OBJECT_STORES,
  inlineKeyStores: INLINE_KEY_STORES,
};

const failure = (error: unknown, fallback: string): Error =>
  error instanceof Error || (typeof DOMException !== 'undefined' && error instanceof DOMException)
    ? (error as Error)
    : new Error(fallback);

function openDatabase(factory: IDBFactory | undefined, target: DatabaseTarget): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    if (!factory) {
      reject(new Error('IndexedDB unavailable'));
      return;
    }
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(target.name, target.version);
    } catch (error) {
      reject(failure(error, 'IndexedDB unavailable'));
      return;
    }
    // Nothing is migrated or removed: an upgrade only adds the stores that are missing.
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const name of target.stores) {
        if (db.objectStoreNames.contains(name)) continue;
        if (target.inlineKeyStores.includes(name)) db.createObjectStore(name, { keyPath: 'id' });
        else db.createObjectStore(name);
      }
    };
    request.onsuccess = () => {
      const db = request.result;
      // A newer build in another window wants to upgrade: step aside rather than block it.
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => reject(failure(request.error, 'IndexedDB request failed'));
  });
}

type Work<T> = (transaction: IDBTransaction, settle: (value: T) => void, fail: (error: unknown) => void) => void;

/** Runs `work` in one transaction and resolves its value once the transaction has completed. */
async function inTransaction<T>(
  factory: IDBFactory | undefined,
  target: DatabaseTarget,
  store: ObjectStoreName,
  mode: IDBTransactionMode,
  work: Work<T>,
): Promise<T> {
  const db = await openDatabase(factory, target);
  try {
    return await new Promise<T>((resolve, reject) => {
      let value: T;
      let failed = false;
      const fail = (error: unknown, fallback = 'IndexedDB request failed') => {
        if (failed) return;
        failed = true;
        reject(failure(error, fallback));
      };
      let transaction: IDBTransaction;
      try {
        transaction = db.transaction(store, mode);
      } catch (error) {
        fail(error, 'IndexedDB transaction failed');
        return;
      }
      transaction.oncomplete = () => {
        if (!failed) resolve(value);
      };
      transaction.onerror = () => fail(transaction.error, 'IndexedDB transaction failed');
      transaction.onabort = () => fail(transaction.error, 'IndexedDB transaction aborted');
      try {
        work(transaction, (result) => void (value = result), (error) => {
          fail(error);
          try {
            transaction.abort();
          } catch {
            // Already finished; the failure has been reported.
          }
        });
      } catch (error) {
        // put() throws at once for a value the database cannot store (a function, a cycle of DOM).
        fail(error);
        try {
          transaction.abort();
        } catch {
          // As above.
        }
      }
    });
  } finally {
    db.close();
  }
}

function onRequest<T>(request: IDBRequest<T>, done: (result: T) => void, fail: (error: unknown) => void): void {
  request.onsuccess = () => done(request.result);
  request.onerror = () => fail(request.error ?? new Error('IndexedDB request failed'));
}

export const UNREADABLE_LIVE_ERROR = 'The live snapshot exists but cannot be read, so it is left where it is';

/**
 * Reads the live record within the transaction. A record that exists but reads back as nothing
 * (Chromium gives null for one nested deeper than it can rebuild) is "unreadable": it cannot be
 * copied anywhere, only kept or lost, so it is told apart from an absent one by counting its key.
 */
function withLive(
  snapshots: IDBObjectStore,
  fail: (error: unknown) => void,
  then: (live: 'absent' | 'unreadable' | { value: unknown }) => void,
): void {
  onRequest(
    snapshots.get(LIVE_SNAPSHOT_KEY),
    (value) => {
      if (value !== undefined && value !== null) return then({ value });
      onRequest(snapshots.count(LIVE_SNAPSHOT_KEY), (count) => then(count > 0 ? 'unreadable' : 'absent'), fail);
    },
    fail,
  );
}

export function createIndexedDbDatabase(
  factory: () => IDBFactory | undefined = () => (typeof indexedDB === 'undefined' ? undefined : indexedDB),
  target: DatabaseTarget = storeDatabaseTarget,
): StoreDatabase {
  const run = <T>(store: ObjectStoreName, mode: IDBTransactionMode, work: Work<T>) =>
    inTransaction(factory(), target, store, mode, work);

  return {
    get: (store, key) =>
      run<unknown>(store, 'readonly', (tx, settle, fail) => onRequest(tx.objectStore(store).get(key), settle, fail)),

    getAll: (store) =>
      run<unknown[]>(store, 'readonly', (tx, settle, fail) => onRequest(tx.objectStore(store).getAll(), settle, fail)),

    put: (store, value, key) =>
      run<void>(store, 'readwrite', (tx, settle, fail) => {
        const objectStore = tx.objectStore(store);
        const request = target.inlineKeyStores.includes(store) ? objectStore.put(value) : objectStore.put(value, key);
        onRequest(request, () => settle(undefined), fail);
      }),

    quarantineLive: (quarantineKey, stamp) =>
      run<boolean>('snapshots', 'readwrite', (tx, settle, fail) => {
        const snapshots = tx.objectStore('snapshots');
        withLive(snapshots, fail, (live) => {
          if (live === 'absent') return settle(false);
          if (live === 'unreadable') return fail(new Error(UNREADABLE_LIVE_ERROR));
          onRequest(snapshots.put(stamp(live.value), quarantineKey), () => undefined, fail);
          onRequest(snapshots.delete(LIVE_SNAPSHOT_KEY), () => settle(true), fail);
        });
      }),

    setAsideLive: (setAsideKey, stamp) =>
      run<'absent' | 'set-aside' | 'unreadable'>('snapshots', 'readwrite', (tx, settle, fail) => {
        const snapshots = tx.objectStore('snapshots');
        withLive(snapshots, fail, (live) => {
          if (live === 'absent' || live === 'unreadable') return settle(live);
          onRequest(snapshots.put(stamp(live.value), setAsideKey), () => undefined, fail);
          onRequest(snapshots.delete(LIVE_SNAPSHOT_KEY), () => settle('set-aside'), fail);
        });
      }),

    restoreNewestQuarantine: (setAsideKey, stampSetAside, prepare) =>
      run<string | null>('snapshots', 'readwrite', (tx, settle, fail) => {
        const snapshots = tx.objectStore('snapshots');
        onRequest(
          snapshots.getAllKeys(),
          (keys) => {
            const quarantined = keys
              .filter((key): key is string => typeof key === 'string' && key.startsWith(QUARANTINE_KEY_PREFIX))
              .sort();
            const newest = quarantined[quarantined.length - 1];
            if (newest === undefined) return settle(null);
            onRequest(
              snapshots.get(newest),
              (record) => {
                withLive(snapshots, fail, (live) => {
                  // A live record that cannot be read cannot be set aside either: it stays.
                  if (live === 'unreadable') return fail(new Error(UNREADABLE_LIVE_ERROR));
                  if (live !== 'absent') {
                    onRequest(snapshots.put(stampSetAside(live.value), setAsideKey), () => undefined, fail);
                  }
                  onRequest(snapshots.put(prepare(record), LIVE_SNAPSHOT_KEY), () => settle(newest), fail);
                });
              },
              fail,
            );
          },
          fail,
        );
      }),
  };
}
