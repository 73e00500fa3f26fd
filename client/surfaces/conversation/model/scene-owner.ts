// Which surface owns the conversation's scene at this moment, and what that owner blocks. Computed
// from the states of every surface on each change; the first owner that applies wins.

export type SceneOwnerName =
  | 'conversation-deck'
  | 'media-reel'
  | 'workspace-transition'
  | 'send-transfer'
  | 'spatial-focus'
  | 'media-import'
  | 'inquiry'
  | 'model-selection'
  | 'attachment-source'
  | 'search'
  | 'library'
  | 'rest';

export type ScenePhase =
  | 'rest'
  | 'entering'
  | 'engaged'
  | 'committing'
  | 'exiting'
  | 'recovering'
  | 'failed'
  | 'transferring'
  | 'settling';

export type SceneContext = 'native' | 'obscured' | 'transferring' | 'lifted' | 'selective';

export interface SceneOwner {
  owner: SceneOwnerName;
  phase: ScenePhase;
  context: SceneContext;
  blocksLane: boolean;
  locksComposer: boolean;
  blocksSwitch: boolean;
  laneLifted: boolean;
  laneQuieted: boolean;
}

export type MenuPhase = 'closed' | 'entering' | 'engaged' | 'committing' | 'exiting' | 'failed';

export interface SceneInputs {
  deck: 'closed' | 'engaged' | 'exiting';
  mediaReel: 'closed' | 'entering' | 'engaged' | 'recovering' | 'failed';
  workspaceTransition: boolean;
  sendTransfer: 'none' | 'moving' | 'settling';
  spatialFocus: 'closed' | 'opening' | 'open' | 'closing' | 'failed';
  mediaImportPending: boolean;
  /** The inquiry the composer shows, if any. */
  inquiry: { phase: 'engaged' | 'committing'; fullScreen: boolean } | null;
  modelSelection: MenuPhase;
  attachmentSource: MenuPhase;
  search: 'closed' | 'opening' | 'open' | 'recovering';
  library: 'closed' | 'opening' | 'browsing' | 'committing' | 'failed';
}

export const restingScene: SceneInputs = Object.freeze({
  deck: 'closed',
  mediaReel: 'closed',
  workspaceTransition: false,
  sendTransfer: 'none',
  spatialFocus: 'closed',
  mediaImportPending: false,
  inquiry: null,
  modelSelection: 'closed',
  attachmentSource: 'closed',
  search: 'closed',
  library: 'closed',
});

type Flags = [blocksLane: boolean, locksComposer: boolean, blocksSwitch: boolean, lifted: boolean, quieted: boolean];

function owner(name: SceneOwnerName, phase: ScenePhase, context: SceneContext, [blocksLane, locksComposer, blocksSwitch, laneLifted, laneQuieted]: Flags): SceneOwner {
  return { owner: name, phase, context, blocksLane, locksComposer, blocksSwitch, laneLifted, laneQuieted };
}

const FOCUS_PHASES = { opening: 'entering', open: 'engaged', closing: 'exiting', failed: 'failed' } as const;
const SEARCH_PHASES = { opening: 'entering', open: 'engaged', recovering: 'recovering' } as const;
const LIBRARY_PHASES = { opening: 'entering', browsing: 'engaged', committing: 'committing', failed: 'failed' } as const;

export function sceneOwner(s: SceneInputs): SceneOwner {
  if (s.deck !== 'closed') return owner('conversation-deck', s.deck, 'obscured', [true, true, true, false, false]);
  if (s.mediaReel !== 'closed') return owner('media-reel', s.mediaReel, 'obscured', [false, true, true, false, false]);
  if (s.workspaceTransition) return owner('workspace-transition', 'transferring', 'transferring', [true, true, true, false, false]);
  if (s.sendTransfer !== 'none') {
    return owner('send-transfer', s.sendTransfer === 'moving' ? 'transferring' : 'settling', 'transferring', [true, true, true, false, false]);
  }
  if (s.spatialFocus !== 'closed') return owner('spatial-focus', FOCUS_PHASES[s.spatialFocus], 'obscured', [false, true, true, false, false]);
  if (s.mediaImportPending) return owner('media-import', 'committing', 'obscured', [true, false, true, false, true]);
  if (s.inquiry) {
    const { phase, fullScreen } = s.inquiry;
    return fullScreen
      ? owner('inquiry', phase, 'obscured', [true, false, true, false, false])
      : owner('inquiry', phase, 'lifted', [true, false, phase === 'committing', true, true]);
  }
  if (s.modelSelection !== 'closed') return owner('model-selection', s.modelSelection, 'obscured', [true, false, true, false, false]);
  if (s.attachmentSource !== 'closed') {
    return owner('attachment-source', s.attachmentSource, 'lifted', [true, false, s.attachmentSource === 'committing', true, true]);
  }
  if (s.search !== 'closed') return owner('search', SEARCH_PHASES[s.search], 'selective', [false, false, false, false, false]);
  if (s.library !== 'closed') {
    return owner('library', LIBRARY_PHASES[s.library], 'lifted', [true, false, s.library === 'committing', true, true]);
  }
  return owner('rest', 'rest', 'native', [false, false, false, false, false]);
}

export interface VisibilityContext {
  searchResultIds: ReadonlySet<string>;
  reelSubjectId: string | null;
  focusTargetId: string | null;
}

/** Whether a thread item is shown under the owner of the scene. */
export function itemVisible(scene: SceneOwner, itemId: string, context: VisibilityContext): boolean {
  switch (scene.owner) {
    case 'rest':
      return true;
    case 'search':
      return context.searchResultIds.has(itemId);
    case 'media-reel':
      return context.reelSubjectId === itemId;
    case 'spatial-focus':
      return context.focusTargetId === itemId;
    default:
      return !scene.blocksLane;
  }
}
