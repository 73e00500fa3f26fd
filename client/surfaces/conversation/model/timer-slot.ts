// A timer the overlays own, one slot at a time: a late run finds nothing to do.

export interface OverlayTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** One timer slot: setting it again or clearing it drops the one before, and a run finds nothing to do unless it is still wanted. */
export interface TimerSlot {
  set(ms: number, wanted: () => boolean, run: () => void): void;
  clear(): void;
}

export function timerSlot(timers: OverlayTimers): TimerSlot {
  let handle: unknown = null;
  const clear = () => {
    if (handle !== null) timers.clearTimeout(handle);
    handle = null;
  };
  return {
    set(ms, wanted, run) {
      clear();
      const mine = timers.setTimeout(() => {
        if (handle !== mine) return;
        handle = null;
        if (wanted()) run();
      }, ms);
      handle = mine;
    },
    clear,
  };
}
