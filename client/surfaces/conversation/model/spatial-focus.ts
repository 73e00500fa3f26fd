// Spatial focus: one thread item shown enlarged over the dimmed thread. The view model owns its
// timers; each one checks that the state it was set for still stands, so a late timer changes
// nothing, and every timer is cleared when the focus closes or the conversation changes.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { overlayRefused, type OverlayBlockers } from './overlay-blockers.ts';
import { timerSlot, type OverlayTimers } from './timer-slot.ts';

export type SpatialFocusPhase = 'closed' | 'opening' | 'open' | 'closing' | 'failed';

export const FOCUS_OPENING_MS = 400;
export const FOCUS_CLOSING_MS = 900;
/** A close pressed this soon after the opening began waits until then, so a double press is no flicker. */
export const FOCUS_CLOSE_GUARD_MS = 260;
export const FOCUS_FAILED_MS = 160;
export const FOCUS_VANISHED = 'This object is no longer available in the active conversation.';

export interface SpatialFocusState {
  phase: SpatialFocusPhase;
  targetId: string | null;
  message: string | null;
}

export const closedFocus: SpatialFocusState = Object.freeze({ phase: 'closed', targetId: null, message: null });

export interface SpatialFocusDeps<Origin> {
  timers: OverlayTimers;
  now(): number;
  reducedMotion(): boolean;
  /** The focus has settled open on its target: the view moves the keyboard focus there. */
  onOpened?(targetId: string): void;
  /** The focus has closed: the view puts back the scroll and focus it recorded at the opening. */
  onClosed?(origin: Origin): void;
}

export interface SpatialFocusModel<Origin> {
  getSnapshot(): SpatialFocusState;
  subscribe(listener: () => void): () => void;
  /**
   * The press on an item: opens it, or closes it when it is the item already in focus. Returns
   * whether anything happened; a press refused by what else is in flight does nothing.
   */
  toggle(targetId: string, origin: Origin, blockers: OverlayBlockers): boolean;
  close(): void;
  /** The target is gone from the conversation. */
  targetVanished(): void;
  /** Another conversation: everything stops at once, nothing is restored. */
  reset(): void;
  dispose(): void;
}

export function createSpatialFocus<Origin>(deps: SpatialFocusDeps<Origin>): SpatialFocusModel<Origin> {
  const listeners = new Set<() => void>();
  let state: SpatialFocusState = closedFocus;
  let origin: Origin | null = null;
  let startedAt = 0;
  const timer = timerSlot(deps.timers);
  /** A close pressed inside the guard, waiting for it to pass. */
  let closeWaiting = false;

  const set = (next: SpatialFocusState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };
  const clearTimer = timer.clear;
  const after = (ms: number, expected: SpatialFocusPhase, run: () => void) => timer.set(ms, () => state.phase === expected, run);

  const finish = () => {
    clearTimer();
    closeWaiting = false;
    const restore = origin;
    origin = null;
    set(closedFocus);
    if (restore !== null) deps.onClosed?.(restore);
  };

  const beginClosing = () => {
    closeWaiting = false;
    set({ ...state, phase: 'closing' });
    const ms = deps.reducedMotion() ? 0 : FOCUS_CLOSING_MS;
    if (ms === 0) finish();
    else after(ms, 'closing', finish);
  };

  const close = () => {
    if (state.phase !== 'opening' && state.phase !== 'open') return;
    if (closeWaiting) return;
    const waited = deps.now() - startedAt;
    if (waited < FOCUS_CLOSE_GUARD_MS) {
      closeWaiting = true;
      after(FOCUS_CLOSE_GUARD_MS - waited, 'opening', beginClosing);
      return;
    }
    beginClosing();
  };

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    toggle(targetId, from, blockers) {
      if (state.phase === 'closed') {
        if (overlayRefused(blockers)) return false;
        origin = from;
        startedAt = deps.now();
        set({ phase: 'opening', targetId, message: null });
        after(FOCUS_OPENING_MS, 'opening', () => {
          set({ ...state, phase: 'open' });
          deps.onOpened?.(targetId);
        });
        return true;
      }
      // While the focus stands, only its own target answers; another item is out of reach anyway.
      if (targetId !== state.targetId || closeWaiting) return false;
      if (state.phase !== 'opening' && state.phase !== 'open') return false;
      close();
      return true;
    },
    close,
    targetVanished() {
      if (state.phase === 'closed' || state.phase === 'failed') return;
      closeWaiting = false;
      set({ ...state, phase: 'failed', message: FOCUS_VANISHED });
      after(FOCUS_FAILED_MS, 'failed', finish);
    },
    reset() {
      clearTimer();
      closeWaiting = false;
      origin = null;
      if (state.phase !== 'closed') set(closedFocus);
    },
    dispose() {
      clearTimer();
      listeners.clear();
    },
  };
}

/**
 * The thread item that stands for a board item in the focus: its picture when the item carries
 * one, else its spoken text, else whatever else it shows.
 */
export function focusTargetFor(objects: readonly ConversationObject[], itemId: string): string | null {
  const own = objects.filter((object) => object.id === itemId || object.id.startsWith(`${itemId}::`));
  const media = own.find((object) => object.conversationProjection.kind === 'media');
  return (media ?? own.find((object) => object.id === itemId) ?? own[0])?.id ?? null;
}
