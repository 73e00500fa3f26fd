// The text of replies while they stream, keyed by turn id. A delta changes one entry and wakes the
// listeners of that turn only, so one thread row re-renders and the board is left alone. The news
// goes out through `deliver`, which a frame batch turns into one callback per frame.
import type { StreamingRender, StreamingTextStore } from './types.ts';

export interface WritableStreamingTextStore extends StreamingTextStore {
  set(render: StreamingRender): void;
  delete(turnId: string): void;
}

export function createStreamingTextStore(deliver: (notify: () => void) => void = (notify) => notify()): WritableStreamingTextStore {
  const renders = new Map<string, StreamingRender>();
  const listeners = new Map<string, Set<() => void>>();

  const notify = (turnId: string) =>
    deliver(() => {
      for (const listener of [...(listeners.get(turnId) ?? [])]) listener();
    });

  return {
    get: (turnId) => renders.get(turnId) ?? null,
    subscribe(turnId, listener) {
      let set = listeners.get(turnId);
      if (!set) {
        set = new Set();
        listeners.set(turnId, set);
      }
      set.add(listener);
      return () => {
        const current = listeners.get(turnId);
        if (!current) return;
        current.delete(listener);
        if (current.size === 0) listeners.delete(turnId);
      };
    },
    set(render) {
      renders.set(render.turnId, render);
      notify(render.turnId);
    },
    delete(turnId) {
      if (!renders.delete(turnId)) return;
      notify(turnId);
    },
  };
}
