// The media reel: the conversation's media as a vertical strip, the chosen one in the middle. The
// position is a real number of slots; drags, the wheel and flings move it freely and it settles on
// the nearest slot once the input stops, while keys and buttons glide straight to a slot. The view
// model owns its timers and frames and drops them when the reel closes or the conversation changes.
import { overlayRefused, type OverlayBlockers } from './overlay-blockers.ts';
import { timerSlot, type OverlayTimers } from './timer-slot.ts';

export type ReelPhase = 'closed' | 'entering' | 'engaged' | 'recovering' | 'failed';

/** How long the strip takes to come in before it answers as engaged. */
export const REEL_ENTERING_MS = 280;
export const REEL_RECOVERING_MS = 520;
export const REEL_FAILED_MS = 420;
export const REEL_EMPTY = 'There is no longer any media to show in this conversation.';
export const REEL_SCRUB_THRESHOLD_PX = 8;
export const REEL_SETTLE_MS = 110;
/** Closer than this to a slot counts as on it: no settling movement. */
export const REEL_SETTLE_TOLERANCE = 0.025;
export const REEL_FLING_MAX = 5.5;
export const REEL_FLING_STOP = 0.16;
/** Time constant of the fling's decay, seconds. */
export const REEL_FLING_DECAY_S = 0.3;
/** Time constant of the glide onto a slot, seconds. */
export const REEL_GLIDE_S = 0.07;
/** Pointer samples older than this do not count toward a fling's speed. */
const VELOCITY_WINDOW_MS = 100;

export interface ReelState {
  phase: ReelPhase;
  /** The conversation's media, in lane order. */
  ids: readonly string[];
  /** In slots: 0 is the first media. */
  position: number;
  message: string | null;
}

export const closedReel: ReelState = Object.freeze({ phase: 'closed', ids: [], position: 0, message: null });

/** The media at the slot nearest the position. */
export function reelSubject(state: ReelState): string | null {
  if (state.ids.length === 0) return null;
  return state.ids[nearestSlot(state.position, state.ids.length)] ?? null;
}

export function nearestSlot(position: number, count: number): number {
  return Math.min(Math.max(0, Math.round(position)), Math.max(0, count - 1));
}

/** "2 / 5": the slot in the middle and the count. */
export function reelPositionText(state: ReelState): string {
  return `${nearestSlot(state.position, state.ids.length) + 1} / ${state.ids.length}`;
}

export interface ReelFrames {
  /** Runs once on the next display frame with its time in ms; returns a cancel. */
  request(run: (time: number) => void): () => void;
}

export interface MediaReelDeps {
  timers: OverlayTimers;
  frames: ReelFrames;
  now(): number;
  reducedMotion(): boolean;
  /** The reel has closed: the view gives the keyboard focus back where the reel was opened. */
  onClosed?(): void;
}

export type ReelKey = 'ArrowUp' | 'ArrowDown' | 'Home' | 'End' | 'Escape';

export interface MediaReelModel {
  getSnapshot(): ReelState;
  subscribe(listener: () => void): () => void;
  open(ids: readonly string[], chosenId: string, blockers: OverlayBlockers): boolean;
  close(): void;
  step(direction: 1 | -1): void;
  jump(to: 'first' | 'last'): void;
  /** Glides to one slot, as a press on a media beside the middle one does. */
  goTo(slot: number): void;
  /** Whether the reel took the key. */
  key(key: string): boolean;
  /** A wheel movement already in pixels; one slot is slotPx. */
  wheel(deltaPx: number, slotPx: number): void;
  pointerDown(y: number, slotPx: number): void;
  pointerMove(y: number): void;
  /** Whether the press was a scrub (so the click it ends is not a choice). */
  pointerUp(): boolean;
  /** The conversation's media changed while the reel is open. */
  mediaChanged(ids: readonly string[]): void;
  reset(): void;
  dispose(): void;
}

const sameIds = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, i) => id === b[i]);

const clampTo = (value: number, count: number) => Math.min(Math.max(0, value), Math.max(0, count - 1));

export function createMediaReel(deps: MediaReelDeps): MediaReelModel {
  const listeners = new Set<() => void>();
  let state: ReelState = closedReel;
  const phaseTimer = timerSlot(deps.timers);
  const settleTimer = timerSlot(deps.timers);
  let cancelFrame: (() => void) | null = null;
  /** The slot a glide is heading for. */
  let glideTarget: number | null = null;
  let pointer: { startY: number; startPosition: number; slotPx: number; scrubbing: boolean; samples: { y: number; time: number }[] } | null = null;

  const set = (next: ReelState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };
  const setPosition = (position: number) => {
    const clamped = clampTo(position, state.ids.length);
    if (clamped !== state.position) set({ ...state, position: clamped });
  };
  const live = () => state.phase === 'entering' || state.phase === 'engaged';

  const stopMotion = () => {
    cancelFrame?.();
    cancelFrame = null;
    glideTarget = null;
  };
  const clearSettle = settleTimer.clear;
  const clearPhaseTimer = phaseTimer.clear;
  const stopAll = () => {
    stopMotion();
    clearSettle();
    clearPhaseTimer();
    pointer = null;
  };
  const afterPhase = (ms: number, expected: ReelPhase, run: () => void) => phaseTimer.set(ms, () => state.phase === expected, run);

  /** Runs one motion on display frames until it reports that it is done. */
  const animate = (advance: (dt: number) => boolean) => {
    cancelFrame?.();
    let last: number | null = null;
    const tick = (time: number) => {
      const dt = last === null ? 0 : Math.min(0.05, Math.max(0, (time - last) / 1000));
      last = time;
      cancelFrame = null;
      if (!live()) return;
      if (advance(dt)) return;
      cancelFrame = deps.frames.request(tick);
    };
    cancelFrame = deps.frames.request(tick);
  };

  const glideTo = (slot: number) => {
    const target = clampTo(slot, state.ids.length);
    clearSettle();
    if (deps.reducedMotion()) {
      stopMotion();
      setPosition(target);
      return;
    }
    glideTarget = target;
    animate((dt) => {
      const gap = target - state.position;
      if (Math.abs(gap) < 0.001) {
        setPosition(target);
        glideTarget = null;
        return true;
      }
      setPosition(state.position + gap * (1 - Math.exp(-dt / REEL_GLIDE_S)));
      return false;
    });
  };

  const settle = () => {
    if (!live()) return;
    const slot = nearestSlot(state.position, state.ids.length);
    if (Math.abs(state.position - slot) <= REEL_SETTLE_TOLERANCE) return;
    glideTo(slot);
  };
  const settleLater = () => settleTimer.set(REEL_SETTLE_MS, live, settle);

  const fling = (velocity: number) => {
    let speed = Math.max(-REEL_FLING_MAX, Math.min(REEL_FLING_MAX, velocity));
    if (Math.abs(speed) < REEL_FLING_STOP || deps.reducedMotion()) {
      settleLater();
      return;
    }
    animate((dt) => {
      setPosition(state.position + speed * dt);
      speed *= Math.exp(-dt / REEL_FLING_DECAY_S);
      const atEnd = (speed < 0 && state.position <= 0) || (speed > 0 && state.position >= state.ids.length - 1);
      if (Math.abs(speed) < REEL_FLING_STOP || atEnd) {
        settleLater();
        return true;
      }
      return false;
    });
  };

  const finish = () => {
    stopAll();
    set(closedReel);
    deps.onClosed?.();
  };

  const model: MediaReelModel = {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    open(ids, chosenId, blockers) {
      if (state.phase !== 'closed' || overlayRefused(blockers)) return false;
      const index = ids.indexOf(chosenId);
      if (index < 0) return false;
      set({ phase: 'entering', ids: [...ids], position: index, message: null });
      const engage = () => set({ ...state, phase: 'engaged' });
      if (deps.reducedMotion()) engage();
      else afterPhase(REEL_ENTERING_MS, 'entering', engage);
      return true;
    },
    close() {
      if (!live()) return;
      stopAll();
      set({ ...state, phase: 'recovering' });
      if (deps.reducedMotion()) finish();
      else afterPhase(REEL_RECOVERING_MS, 'recovering', finish);
    },
    step(direction) {
      if (!live()) return;
      const from = glideTarget ?? nearestSlot(state.position, state.ids.length);
      glideTo(from + direction);
    },
    jump(to) {
      if (!live()) return;
      glideTo(to === 'first' ? 0 : state.ids.length - 1);
    },
    goTo(slot) {
      if (live()) glideTo(slot);
    },
    key(key) {
      if (!live()) return false;
      switch (key as ReelKey) {
        case 'ArrowUp':
          model.step(-1);
          return true;
        case 'ArrowDown':
          model.step(1);
          return true;
        case 'Home':
          model.jump('first');
          return true;
        case 'End':
          model.jump('last');
          return true;
        case 'Escape':
          model.close();
          return true;
        default:
          return false;
      }
    },
    wheel(deltaPx, slotPx) {
      if (!live() || slotPx <= 0 || deltaPx === 0) return;
      stopMotion();
      setPosition(state.position + deltaPx / slotPx);
      settleLater();
    },
    pointerDown(y, slotPx) {
      if (!live() || slotPx <= 0) return;
      pointer = { startY: y, startPosition: state.position, slotPx, scrubbing: false, samples: [{ y, time: deps.now() }] };
    },
    pointerMove(y) {
      if (!pointer || !live()) return;
      const time = deps.now();
      if (!pointer.scrubbing) {
        if (Math.abs(y - pointer.startY) <= REEL_SCRUB_THRESHOLD_PX) return;
        // The scrub starts where the threshold was crossed, so the strip does not jump by 8 px.
        stopMotion();
        clearSettle();
        pointer.scrubbing = true;
        pointer.startY = y;
        pointer.startPosition = state.position;
      }
      pointer.samples.push({ y, time });
      pointer.samples = pointer.samples.filter((sample) => time - sample.time <= VELOCITY_WINDOW_MS);
      setPosition(pointer.startPosition - (y - pointer.startY) / pointer.slotPx);
    },
    pointerUp() {
      const ended = pointer;
      pointer = null;
      if (!ended?.scrubbing || !live()) return false;
      const time = deps.now();
      const recent = ended.samples.filter((sample) => time - sample.time <= VELOCITY_WINDOW_MS);
      const first = recent[0];
      const last = recent[recent.length - 1];
      const seconds = first && last ? (last.time - first.time) / 1000 : 0;
      // Dragging up brings the later media into the middle.
      const velocity = first && last && seconds > 0 ? -(last.y - first.y) / ended.slotPx / seconds : 0;
      fling(velocity);
      return true;
    },
    mediaChanged(ids) {
      if (!live() || sameIds(ids, state.ids)) return;
      if (ids.length === 0) {
        stopAll();
        set({ ...state, phase: 'failed', ids: [], position: 0, message: REEL_EMPTY });
        afterPhase(REEL_FAILED_MS, 'failed', finish);
        return;
      }
      const subject = reelSubject(state);
      const kept = subject === null ? -1 : ids.indexOf(subject);
      stopMotion();
      set({ ...state, ids: [...ids], position: kept >= 0 ? kept : clampTo(Math.round(state.position), ids.length) });
    },
    reset() {
      stopAll();
      if (state.phase !== 'closed') set(closedReel);
    },
    dispose() {
      stopAll();
      listeners.clear();
    },
  };
  return model;
}
