// How the Tools orbit turns: a wheel turns it a little per event and, once the wheel stops, it
// coasts on by what the wheel's recent speed carries; the arrow keys turn it in fixed steps.

export const DEGREES_PER_PIXEL = 0.062;
export const MAX_WHEEL_TURN = 12;
export const LINE_PIXELS = 16;
export const PAGE_PIXELS = 240;
export const COAST_DELAY_MS = 66;
export const COAST_SHARE = 0.15;
export const MAX_COAST = 42;
export const KEY_TURN = 14;
/** The wheel's speed is what it turned over this window before its last event. */
export const VELOCITY_WINDOW_MS = 100;

/** `WheelEvent.deltaMode`: 0 pixels, 1 lines, 2 pages. */
export type DeltaMode = 0 | 1 | 2;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function wheelPixels(delta: number, mode: number): number {
  if (mode === 1) return delta * LINE_PIXELS;
  if (mode === 2) return delta * PAGE_PIXELS;
  return delta;
}

/** The turn, in degrees, of one wheel event. */
export function wheelTurn(delta: number, mode: number): number {
  return clamp(wheelPixels(delta, mode) * DEGREES_PER_PIXEL, -MAX_WHEEL_TURN, MAX_WHEEL_TURN);
}

/** The larger of a wheel event's two axes, so a sideways swipe turns the orbit too. */
export function wheelDelta(event: { deltaX: number; deltaY: number }): number {
  return Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
}

export interface OrbitSpin {
  /** Degrees turned so far; unbounded, the rings wrap it within their span. */
  angle(): number;
  /** Turns by one wheel event at time `now` (ms) and returns the turn. */
  wheel(delta: number, mode: number, now: number): number;
  /** The coast due once the wheel has rested COAST_DELAY_MS: degrees, signed. Consumes the samples. */
  coast(): number;
  /** Degrees per second over the window before the last wheel event. */
  velocity(): number;
  turn(degrees: number): void;
}

export function createOrbitSpin(initial = 0): OrbitSpin {
  let angle = initial;
  let samples: { at: number; turn: number }[] = [];
  const velocity = () => {
    const last = samples.at(-1);
    if (!last) return 0;
    const recent = samples.filter((sample) => last.at - sample.at < VELOCITY_WINDOW_MS);
    return (recent.reduce((sum, sample) => sum + sample.turn, 0) * 1000) / VELOCITY_WINDOW_MS;
  };
  return {
    angle: () => angle,
    wheel(delta, mode, now) {
      const turn = wheelTurn(delta, mode);
      angle += turn;
      samples = [...samples.filter((sample) => now - sample.at < VELOCITY_WINDOW_MS), { at: now, turn }];
      return turn;
    },
    coast() {
      const coast = clamp(velocity() * COAST_SHARE, -MAX_COAST, MAX_COAST);
      samples = [];
      return coast;
    },
    velocity,
    turn(degrees) {
      angle += degrees;
    },
  };
}

/** The arrow keys' turn: ArrowRight onwards, ArrowLeft back; null for any other key. */
export function keyTurn(key: string): number | null {
  if (key === 'ArrowRight') return KEY_TURN;
  if (key === 'ArrowLeft') return -KEY_TURN;
  return null;
}

/** Ease-out for the coast: fast at first, settling at its end. */
export function coastProgress(t: number): number {
  const x = clamp(t, 0, 1);
  return 1 - (1 - x) ** 3;
}
