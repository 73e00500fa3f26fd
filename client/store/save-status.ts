// The save status of the persistent adapter: one value for the whole client, with a subscription
// that reports the current value at once and every change after it.
import type { SaveStatus, Unsubscribe } from './snapshot.ts';

export type SaveStatusListener = (status: SaveStatus) => void;

/** A save status as something a view can read and follow. */
export interface SaveStatusSource {
  read(): SaveStatus;
  subscribe(listener: SaveStatusListener): Unsubscribe;
}

export interface SaveStatusStore {
  get(): SaveStatus;
  set(status: SaveStatus): void;
  subscribe(listener: SaveStatusListener): Unsubscribe;
}

export function createSaveStatusStore(initial: SaveStatus = 'initializing'): SaveStatusStore {
  let current = initial;
  const listeners = new Set<SaveStatusListener>();
  return {
    get: () => current,
    // Only changes are news: a banner the user collapsed stays collapsed while saves keep failing.
    set(status) {
      if (status === current) return;
      current = status;
      for (const listener of [...listeners]) listener(status);
    },
    subscribe(listener) {
      listeners.add(listener);
      listener(current);
      return () => void listeners.delete(listener);
    },
  };
}
