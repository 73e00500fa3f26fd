// Reads one slice of a subscribable store; the view re-renders only when that slice changes by
// `equals`, however often the store itself changes.
import { useCallback, useRef, useSyncExternalStore } from 'react';

export interface Subscribable<S> {
  getSnapshot(): S;
  subscribe(listener: () => void): () => void;
}

export function useStoreSelector<S, T>(store: Subscribable<S>, select: (state: S) => T, equals: (a: T, b: T) => boolean = Object.is): T {
  const last = useRef<{ state: S; select: (state: S) => T; value: T } | null>(null);
  const read = useCallback(() => {
    const state = store.getSnapshot();
    const previous = last.current;
    if (previous && previous.state === state && previous.select === select) return previous.value;
    const value = select(state);
    // An equal slice keeps its old identity, so memoised children below stay as they are.
    const kept = previous && equals(previous.value, value) ? previous.value : value;
    last.current = { state, select, value: kept };
    return kept;
  }, [store, select, equals]);
  return useSyncExternalStore(store.subscribe, read, read);
}

export function shallowEqual<T extends object>(a: T, b: T): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof T)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.is(a[key], b[key]));
}

export function sameList<T>(a: readonly T[], b: readonly T[], same: (x: T, y: T) => boolean = Object.is): boolean {
  return a.length === b.length && a.every((entry, i) => same(entry, b[i] as T));
}
