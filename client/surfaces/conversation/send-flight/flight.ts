// The flight of a sent message from the composer to its place in the thread. The message is
// already sent and its reply already requested when the flight begins; only the view waits. While
// the flight runs, the sent turn (and the reply to it) takes no room in the thread, so nothing
// shifts under the message as it moves; when it lands, it settles into its place.
import type { Timers } from '../../../boards/save-scheduler.ts';

export type FlightPhase = 'moving' | 'settling';

export interface Flight {
  conversationId: string;
  /** The user turn being placed. */
  turnId: string;
  phase: FlightPhase;
  /** 0 until the view has measured the path and launched the flight. */
  durationMs: number;
}

/** After landing, the thread settles around the card (its follow spring) before anything else flies. */
export const SETTLE_MS = 140;
/** A flight the view never launched (nothing to measure, view gone) lands after this. */
export const LAUNCH_TIMEOUT_MS = 250;

/** Short hops are quick, long ones a little slower, always within 300..450 ms. */
export function flightDurationMs(distance: number): number {
  return Math.round(Math.min(450, Math.max(300, 300 + Math.max(0, distance - 120) * 0.3)));
}

/** What links a board item to its turn and the turn it answers. */
export interface TurnLink {
  id: string;
  turnId?: string | undefined;
  parentTurnId?: string | null | undefined;
}

const NONE: ReadonlySet<string> = new Set();

export interface FlightDeps {
  timers: Timers;
  reducedMotion(): boolean;
  /** The conversation's placement is over (landed or cancelled): queued sends may go. */
  onSettled(conversationId: string): void;
}

export interface FlightModel {
  getSnapshot(): Flight | null;
  subscribe(listener: () => void): () => void;
  /** Holds a sent turn for its flight; false (nothing held) with reduced motion. */
  hold(conversationId: string, turnId: string): boolean;
  /** The view has measured the path: the clock starts. */
  launch(durationMs: number): void;
  /** Ends any flight at once, the message in its place: a stop, or another conversation shown. */
  land(): void;
  /** The turn being placed in this conversation, if any. */
  placingTurnId(conversationId: string): string | null;
  /** The turns that take no room yet: the one flying and the reply to it. Empty once it lands. */
  heldTurnIds(items: readonly TurnLink[]): ReadonlySet<string>;
  dispose(): void;
}

export function createFlightModel(deps: FlightDeps): FlightModel {
  let flight: Flight | null = null;
  let timer: unknown = null;
  const listeners = new Set<() => void>();

  const set = (next: Flight | null) => {
    flight = next;
    for (const listener of listeners) listener();
  };
  const clearTimer = () => {
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = null;
  };
  const after = (ms: number, run: () => void) => {
    clearTimer();
    const handle = deps.timers.setTimeout(() => {
      if (timer !== handle) return;
      timer = null;
      run();
    }, ms);
    timer = handle;
  };

  const land = () => {
    const ending = flight;
    if (!ending) return;
    clearTimer();
    set(null);
    deps.onSettled(ending.conversationId);
  };

  return {
    getSnapshot: () => flight,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    hold(conversationId, turnId) {
      // A flight still in the air lands first: one message moves at a time.
      land();
      if (deps.reducedMotion()) return false;
      set({ conversationId, turnId, phase: 'moving', durationMs: 0 });
      after(LAUNCH_TIMEOUT_MS, land);
      return true;
    },
    launch(durationMs) {
      if (!flight || flight.phase !== 'moving' || flight.durationMs > 0) return;
      if (durationMs <= 0) {
        land();
        return;
      }
      set({ ...flight, durationMs });
      after(durationMs, () => {
        if (!flight) return;
        set({ ...flight, phase: 'settling' });
        after(SETTLE_MS, land);
      });
    },
    land,
    placingTurnId: (conversationId) => (flight?.conversationId === conversationId ? flight.turnId : null),
    heldTurnIds(items) {
      if (!flight || flight.phase !== 'moving') return NONE;
      const held = new Set([flight.turnId]);
      for (const item of items) if (item.parentTurnId === flight.turnId) held.add(item.turnId ?? item.id);
      return held;
    },
    dispose() {
      clearTimer();
      flight = null;
      listeners.clear();
    },
  };
}
