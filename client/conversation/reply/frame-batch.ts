// One display-frame callback for everything a streaming reply changes on screen. React commits
// once per task that changes its stores, so the reply's text, the board's changes (a save's
// lifecycle marks, the final write) and the controller's state, each arriving in a task of its
// own, would be committed one after another inside the same frame. While a reply streams, store
// news for the views waits for the next frame and is handed over there, with the partial
// renders, in one callback: one commit per frame, however many stores changed.
import type { FrameScheduler } from './partial-render.ts';

export interface FrameBatch extends FrameScheduler {
  /**
   * Hands a store's news to its views: at the next frame while a hold is on or news already
   * waits for that frame (so it is never overtaken), at once otherwise.
   */
  deliver(notify: () => void): void;
  /** Store news waits for frames until the returned release; holds nest. */
  hold(): () => void;
}

interface Requested {
  callback: () => void;
  cancelled: boolean;
}

export function isFrameBatch(frames: FrameScheduler): frames is FrameBatch {
  return typeof (frames as Partial<FrameBatch>).deliver === 'function' && typeof (frames as Partial<FrameBatch>).hold === 'function';
}

export function createFrameBatch(frames: FrameScheduler): FrameBatch {
  let requested: Requested[] = [];
  const news = new Set<() => void>();
  let pending = false;
  let flushing = false;
  let holds = 0;

  const run = () => {
    pending = false;
    flushing = true;
    try {
      const due = requested;
      requested = [];
      for (const entry of due) if (!entry.cancelled) entry.callback();
      // The news the callbacks just made (the partial renders) goes out with what waited.
      while (news.size > 0) {
        const waiting = [...news];
        news.clear();
        for (const notify of waiting) notify();
      }
    } finally {
      flushing = false;
    }
  };

  const ensureFrame = () => {
    if (pending) return;
    pending = true;
    frames.request(run);
  };

  return {
    request(callback) {
      const entry: Requested = { callback, cancelled: false };
      requested.push(entry);
      ensureFrame();
      return entry;
    },
    cancel(handle) {
      (handle as Requested).cancelled = true;
    },
    deliver(notify) {
      if (flushing) {
        news.add(notify);
        return;
      }
      if (holds === 0 && news.size === 0) {
        notify();
        return;
      }
      news.add(notify);
      ensureFrame();
    },
    hold() {
      holds += 1;
      let released = false;
      return () => {
        if (released) return;
        released = true;
        holds -= 1;
      };
    },
  };
}
