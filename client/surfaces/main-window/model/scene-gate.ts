// What the main window may do while the conversation surface's scene has an owner. The surface
// names its owner and phase on its root; this reads them by the owner table's rules.
import type { ConversationGate } from './navigation.ts';

export interface SceneMark {
  owner: string;
  phase: string;
}

/** Owners that block a switch whatever their phase. */
const ALWAYS_BLOCKING = new Set(['conversation-deck', 'media-reel', 'workspace-transition', 'send-transfer', 'spatial-focus', 'media-import', 'model-selection']);
/** Owners that block a switch only while they commit. */
const BLOCKING_WHILE_COMMITTING = new Set(['inquiry', 'attachment-source', 'library']);

export function sceneBlocksSwitching(mark: SceneMark | null): boolean {
  if (!mark) return false;
  return ALWAYS_BLOCKING.has(mark.owner) || (BLOCKING_WHILE_COMMITTING.has(mark.owner) && mark.phase === 'committing');
}

/** A gate over whatever scene the active frame shows now; no surface means nothing in flight. */
export function sceneGate(read: () => SceneMark | null): ConversationGate {
  return {
    atRest: () => {
      const mark = read();
      return mark === null || mark.owner === 'rest';
    },
    blocksSwitching: () => sceneBlocksSwitching(read()),
    // The surface locks its composer until a conversation's draft has loaded, so a switch before
    // then loses nothing; the window does not hold it back.
    draftLoaded: () => true,
    sending: () => read()?.owner === 'send-transfer',
  };
}
