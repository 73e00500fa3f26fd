// What keeps spatial focus and the media reel from opening: anything else on its way. Each of
// the two is also in the other's way.
import type { SceneOwnerName } from './scene-owner.ts';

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

/**
 * What the scene's owner says is in flight. An inquiry in the composer is no flight: an item may
 * be looked at closely while a question waits.
 */
export function blockersOfScene(owner: SceneOwnerName): OverlayBlockers {
  return {
    sending: owner === 'send-transfer',
    importPending: owner === 'media-import',
    switchRunning: owner === 'workspace-transition' || owner === 'conversation-deck',
    composerMenuOpen: owner === 'model-selection' || owner === 'attachment-source',
    searchOpen: owner === 'search',
    libraryMenuOpen: owner === 'library',
    focusOpen: owner === 'spatial-focus',
    reelOpen: owner === 'media-reel',
  };
}
