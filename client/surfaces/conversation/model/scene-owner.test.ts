import { describe, expect, it } from 'vitest';
import { itemVisible, restingScene, sceneOwner, type SceneInputs } from './scene-owner.ts';

type Row = [string, Partial<SceneInputs>, string, string, string, [boolean, boolean, boolean, boolean, boolean]];

describe('the owner of the conversation scene', () => {
  // name, inputs, owner, phase, context, [blocks lane, locks composer, blocks switch, lifted, quieted]
  const rows: Row[] = [
    ['nothing going on', {}, 'rest', 'rest', 'native', [false, false, false, false, false]],
    ['the deck open', { deck: 'engaged' }, 'conversation-deck', 'engaged', 'obscured', [true, true, true, false, false]],
    ['the reel entering', { mediaReel: 'entering' }, 'media-reel', 'entering', 'obscured', [false, true, true, false, false]],
    ['a paged switch', { workspaceTransition: true }, 'workspace-transition', 'transferring', 'transferring', [true, true, true, false, false]],
    ['a message flying', { sendTransfer: 'moving' }, 'send-transfer', 'transferring', 'transferring', [true, true, true, false, false]],
    ['a message settling', { sendTransfer: 'settling' }, 'send-transfer', 'settling', 'transferring', [true, true, true, false, false]],
    ['spatial focus closing', { spatialFocus: 'closing' }, 'spatial-focus', 'exiting', 'obscured', [false, true, true, false, false]],
    ['an import pending', { mediaImportPending: true }, 'media-import', 'committing', 'obscured', [true, false, true, false, true]],
    ['a full-screen inquiry', { inquiry: { phase: 'engaged', fullScreen: true } }, 'inquiry', 'engaged', 'obscured', [true, false, true, false, false]],
    ['an inline inquiry', { inquiry: { phase: 'engaged', fullScreen: false } }, 'inquiry', 'engaged', 'lifted', [true, false, false, true, true]],
    ['an inline inquiry committing', { inquiry: { phase: 'committing', fullScreen: false } }, 'inquiry', 'committing', 'lifted', [true, false, true, true, true]],
    ['the model chooser', { modelSelection: 'engaged' }, 'model-selection', 'engaged', 'obscured', [true, false, true, false, false]],
    ['the attach menu', { attachmentSource: 'engaged' }, 'attachment-source', 'engaged', 'lifted', [true, false, false, true, true]],
    ['the attach menu reading', { attachmentSource: 'committing' }, 'attachment-source', 'committing', 'lifted', [true, false, true, true, true]],
    ['search opening', { search: 'opening' }, 'search', 'entering', 'selective', [false, false, false, false, false]],
    ['search recovering', { search: 'recovering' }, 'search', 'recovering', 'selective', [false, false, false, false, false]],
    ['the library browsing', { library: 'browsing' }, 'library', 'engaged', 'lifted', [true, false, false, true, true]],
    ['the deck wins over everything', { deck: 'exiting', search: 'open', mediaReel: 'engaged' }, 'conversation-deck', 'exiting', 'obscured', [true, true, true, false, false]],
    ['search gives way to a menu', { search: 'open', attachmentSource: 'engaged' }, 'attachment-source', 'engaged', 'lifted', [true, false, false, true, true]],
  ];

  it.each(rows)('%s', (_name, inputs, owner, phase, context, [blocksLane, locksComposer, blocksSwitch, laneLifted, laneQuieted]) => {
    expect(sceneOwner({ ...restingScene, ...inputs })).toEqual({ owner, phase, context, blocksLane, locksComposer, blocksSwitch, laneLifted, laneQuieted });
  });

  it('shows every item at rest, only the results while searching, nothing behind a lane-blocking owner', () => {
    const context = { searchResultIds: new Set(['a']), reelSubjectId: 'r', focusTargetId: 'f' };
    expect(itemVisible(sceneOwner(restingScene), 'b', context)).toBe(true);
    expect(itemVisible(sceneOwner({ ...restingScene, search: 'open' }), 'a', context)).toBe(true);
    expect(itemVisible(sceneOwner({ ...restingScene, search: 'open' }), 'b', context)).toBe(false);
    expect(itemVisible(sceneOwner({ ...restingScene, mediaReel: 'engaged' }), 'r', context)).toBe(true);
    expect(itemVisible(sceneOwner({ ...restingScene, spatialFocus: 'open' }), 'r', context)).toBe(false);
    expect(itemVisible(sceneOwner({ ...restingScene, deck: 'engaged' }), 'b', context)).toBe(false);
    expect(itemVisible(sceneOwner({ ...restingScene, mediaImportPending: true }), 'b', context)).toBe(false);
  });
});
