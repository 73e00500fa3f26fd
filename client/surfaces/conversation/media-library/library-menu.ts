// The media browser's life: it opens (the focus moves in), is browsed 140 ms later, commits a
// choice on the next display frame and closes with the next entry preselected, or stays open with
// a failure when the choice could not join the draft. Framework-free; the view renders it.
import type { ReelFrames } from '../model/media-reel.ts';
import { timerSlot, type OverlayTimers } from '../model/timer-slot.ts';

export type LibraryMenuPhase = 'closed' | 'opening' | 'browsing' | 'committing' | 'failed';

export const LIBRARY_OPENING_MS = 140;
export const LIBRARY_FAILED = 'This object could not move into the draft.';

export interface LibraryMenuState {
  phase: LibraryMenuPhase;
  /** The selected slot: an entry, or the last slot that opens the whole library. */
  selected: number;
  message: string | null;
}

export type LibraryKey = 'ArrowRight' | 'ArrowLeft' | 'ArrowDown' | 'ArrowUp';

const STEPS: Record<LibraryKey, number> = { ArrowRight: 2, ArrowLeft: -2, ArrowDown: 1, ArrowUp: -1 };

export const isLibraryKey = (key: string): key is LibraryKey => key in STEPS;

/** Two rows filled column by column: across is two slots, down is one; both go round. */
export function stepSelection(selected: number, key: LibraryKey, slots: number): number {
  if (slots <= 0) return 0;
  return (((selected + STEPS[key]) % slots) + slots) % slots;
}

export interface LibraryMenuDeps {
  timers: OverlayTimers;
  frames: ReelFrames;
  reducedMotion(): boolean;
}

/**
 * Puts the chosen entry into the draft; returns the slot to preselect next time, or null when the
 * entry could not be added.
 */
export type LibraryCommit = () => number | null;

export interface LibraryMenuModel {
  getSnapshot(): LibraryMenuState;
  subscribe(listener: () => void): () => void;
  /** Opens on the preselected slot, or the first when there are fewer slots now. */
  open(slots: number): void;
  close(): void;
  /** Moves the selection by a key over this many slots. */
  move(key: LibraryKey, slots: number): void;
  select(slot: number): void;
  choose(slot: number, commit: LibraryCommit): void;
  /** Forgets the preselection (another conversation) and closes. */
  reset(): void;
  dispose(): void;
}

const closed: LibraryMenuState = Object.freeze({ phase: 'closed', selected: 0, message: null });

export function createLibraryMenu(deps: LibraryMenuDeps): LibraryMenuModel {
  let state: LibraryMenuState = closed;
  let preselected = 0;
  const listeners = new Set<() => void>();
  const opening = timerSlot(deps.timers);
  let cancelFrame: (() => void) | null = null;

  const set = (next: Partial<LibraryMenuState>) => {
    state = Object.freeze({ ...state, ...next });
    for (const listener of [...listeners]) listener();
  };
  const stopCommit = () => {
    cancelFrame?.();
    cancelFrame = null;
  };
  const close = () => {
    opening.clear();
    stopCommit();
    if (state.phase !== 'closed') set({ phase: 'closed', message: null });
  };
  const browsing = (next: Partial<LibraryMenuState>) => set({ ...next, phase: 'browsing', message: null });

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    open(slots) {
      if (state.phase !== 'closed') return;
      const selected = preselected < slots ? preselected : 0;
      if (deps.reducedMotion()) {
        browsing({ selected });
        return;
      }
      set({ phase: 'opening', selected, message: null });
      opening.set(LIBRARY_OPENING_MS, () => state.phase === 'opening', () => browsing({}));
    },
    close,
    move(key, slots) {
      if (state.phase === 'closed' || state.phase === 'committing') return;
      const selected = stepSelection(state.selected, key, slots);
      if (state.phase === 'failed') browsing({ selected });
      else set({ selected });
    },
    select(slot) {
      if (state.phase === 'closed' || state.phase === 'committing' || slot === state.selected) return;
      set({ selected: slot });
    },
    choose(slot, commit) {
      if (state.phase === 'closed' || state.phase === 'committing') return;
      opening.clear();
      set({ phase: 'committing', selected: slot, message: null });
      cancelFrame = deps.frames.request(() => {
        cancelFrame = null;
        if (state.phase !== 'committing') return;
        const next = commit();
        if (next === null) {
          set({ phase: 'failed', message: LIBRARY_FAILED });
          return;
        }
        preselected = next;
        set({ phase: 'closed', selected: next, message: null });
      });
    },
    reset() {
      preselected = 0;
      close();
    },
    dispose() {
      close();
      listeners.clear();
    },
  };
}
