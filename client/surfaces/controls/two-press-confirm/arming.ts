// Destructive actions ask twice: the first press arms the control for a fixed window, a second
// press within it acts. Timers are the caller's, so tests own the clock.

export interface ArmingTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface Arming {
  /** True when this press acts; false when it only armed the control. */
  press(): boolean;
  armed(): boolean;
  reset(): void;
  subscribe(listener: () => void): () => void;
}

export function createArming(windowMs: number, timers: ArmingTimers): Arming {
  let handle: unknown = null;
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of listeners) listener();
  };
  const disarm = () => {
    if (handle !== null) timers.clearTimeout(handle);
    handle = null;
  };
  return {
    press() {
      if (handle !== null) {
        disarm();
        notify();
        return true;
      }
      handle = timers.setTimeout(() => {
        handle = null;
        notify();
      }, windowMs);
      notify();
      return false;
    },
    armed: () => handle !== null,
    reset() {
      if (handle === null) return;
      disarm();
      notify();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}
