// What keeps spatial focus and the media reel from opening: anything else on its way. Each of
// the two is also in the other's way.

export interface OverlayBlockers {
  sending: boolean;
  importPending: boolean;
  switchRunning: boolean;
  composerMenuOpen: boolean;
  searchOpen: boolean;
  libraryMenuOpen: boolean;
  focusOpen: boolean;
  reelOpen: boolean;
}

export const clearBlockers: OverlayBlockers = Object.freeze({
  sending: false,
  importPending: false,
  switchRunning: false,
  composerMenuOpen: false,
  searchOpen: false,
  libraryMenuOpen: false,
  focusOpen: false,
  reelOpen: false,
});

export function overlayRefused(blockers: OverlayBlockers): boolean {
  return Object.values(blockers).some(Boolean);
}

export interface OverlayTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}
