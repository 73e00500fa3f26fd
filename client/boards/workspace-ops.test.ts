import { describe, expect, it } from 'vitest';
import type { Workspace } from '../model/workspace.ts';
import { libraryBoardDisplayName, libraryChromeOf } from './workspace.ts';
import { itemMedia } from '../model/workspace.ts';
import { isChatConversation, isTemporaryConversation } from '../model/workspace-ids.ts';
import {
  createConversation,
  createLibraryBoard,
  ensureLibraryHome,
  orderWorkspaces,
  renameConversation,
  renameLibraryBoard,
  reorderConversations,
  reorderLibraryBoards,
  withLabelOverride,
} from './workspace-ops.ts';

const ws = (id: string, fields: Partial<Workspace> = {}): Workspace => ({ id, name: id, color: '#000000', ...fields });
const board = (id: string) => ws(id, { kind: 'board' });
const ids = (list: readonly { id: string }[]) => list.map((workspace) => workspace.id);

describe('conversation ids', () => {
  it.each([
    ['ws-pocketparley', true, false],
    ['chat-incognito', true, true],
    ['incognito', true, true],
    ['incognito-temp', true, true],
    ['chat-lz4k2', true, false],
    ['ws-default', false, false],
    ['board-abc', false, false],
    ['ws-1712345-abcde', false, false],
  ])('%s: conversation %s, temporary %s', (id, conversation, temporary) => {
    expect([isChatConversation(id), isTemporaryConversation(id)]).toEqual([conversation, temporary]);
  });
});

describe('ensureLibraryHome', () => {
  it('appends a Library home when there is none', () => {
    const { workspaces, changed } = ensureLibraryHome([ws('ws-pocketparley')]);
    expect(changed).toBe(true);
    expect(workspaces[1]).toEqual({ id: 'ws-default', name: 'Library', color: '#64748b', kind: 'board' });
  });

  it.each([
    { stored: ws('ws-default', { name: 'Halvera One' }), expected: { kind: 'board', name: 'Halvera One' }, shown: 'Library' },
    { stored: ws('ws-default', { name: 'Family notes' }), expected: { kind: 'board', name: 'Family notes' }, shown: 'Family notes' },
    { stored: ws('ws-default', { name: '' }), expected: { kind: 'board', name: 'Library' }, shown: 'Library' },
  ])('a stored home without kind named "$stored.name" becomes a board shown as "$shown"', ({ stored, expected, shown }) => {
    const { workspaces, changed } = ensureLibraryHome([stored]);
    expect(changed).toBe(true);
    expect(workspaces[0]).toMatchObject(expected);
    expect(libraryBoardDisplayName(workspaces[0] as Workspace)).toBe(shown);
  });

  it('leaves a proper Library home alone', () => {
    expect(ensureLibraryHome([board('ws-default')]).changed).toBe(false);
  });
});

describe('libraryBoardDisplayName', () => {
  it.each([
    [{ id: 'ws-default', name: 'Halvera One' }, 'Library'],
    [{ id: 'board-1', name: 'Halvera One' }, 'Halvera One'],
    [{ id: 'board-1', name: '' }, 'Library'],
    [{ id: 'board-1', name: 'Sleep' }, 'Sleep'],
  ])('%o is shown as %s', (workspace, shown) => {
    expect(libraryBoardDisplayName(workspace)).toBe(shown);
  });
});

describe('orderWorkspaces', () => {
  it('puts the stored default conversation first and the Deleted space last', () => {
    const ordered = orderWorkspaces([ws('ws-deleted', { name: 'Bin' }), board('b1'), ws('ws-pocketparley', { name: 'Mine' }), board('b2')]);
    expect(ids(ordered)).toEqual(['ws-pocketparley', 'b1', 'b2', 'ws-deleted']);
    expect(ordered[0]?.name).toBe('Mine');
    expect(ordered[3]?.name).toBe('Bin');
  });

  it('supplies the built-in records when they were not stored', () => {
    const ordered = orderWorkspaces([board('ws-default')]);
    expect(ids(ordered)).toEqual(['ws-pocketparley', 'ws-default', 'ws-deleted']);
    expect(ordered[0]).toMatchObject({ name: 'Sleep check-in', kind: 'conversation', color: '#8b5cf6' });
  });
});

describe('library boards', () => {
  it('numbers a new board by the library boards before it, the Library home included', () => {
    const now = 1_700_000_000_000;
    const first = createLibraryBoard([ws('ws-pocketparley', { kind: 'conversation' }), board('ws-default'), ws('ws-deleted')], now);
    expect(first.board).toEqual({ id: `board-${now.toString(36)}`, name: 'Board 1', color: '#64748b', kind: 'board' });
    expect(ids(first.workspaces).at(-1)).toBe(first.board.id);
    expect(createLibraryBoard(first.workspaces, now + 1).board.name).toBe('Board 2');
  });

  it('renames with the trimmed text and ignores a blank one', () => {
    const list = [board('b1')];
    expect(renameLibraryBoard(list, 'b1', '  Sleep  ')[0]?.name).toBe('Sleep');
    expect(renameLibraryBoard(list, 'b1', '   ')[0]?.name).toBe('b1');
  });

  it('renames a conversation with the trimmed text, never a board, and ignores a blank name', () => {
    const list: Workspace[] = [board('b1'), { id: 'chat-1', name: 'Conversation 1', color: '#64748b', kind: 'conversation' }];
    expect(renameConversation(list, 'chat-1', '  Knee pain  ').map((w) => w.name)).toEqual(['b1', 'Knee pain']);
    expect(renameConversation(list, 'chat-1', '  ').map((w) => w.name)).toEqual(['b1', 'Conversation 1']);
    expect(renameConversation(list, 'b1', 'Sleep').map((w) => w.name)).toEqual(['b1', 'Conversation 1']);
  });

  it.each([
    { name: 'moves a board forward among the boards only', boardId: 'b3', to: 0, expected: ['c1', 'b3', 'x', 'b1', 'b2', 'd'] },
    { name: 'moves a board to the end', boardId: 'b1', to: 2, expected: ['c1', 'b2', 'x', 'b3', 'b1', 'd'] },
    { name: 'clamps a far index', boardId: 'b1', to: 99, expected: ['c1', 'b2', 'x', 'b3', 'b1', 'd'] },
    { name: 'clamps a negative index', boardId: 'b2', to: -4, expected: ['c1', 'b2', 'x', 'b1', 'b3', 'd'] },
    { name: 'rounds the index', boardId: 'b1', to: 1.4, expected: ['c1', 'b2', 'x', 'b1', 'b3', 'd'] },
    { name: 'ignores an unknown board', boardId: 'zz', to: 0, expected: ['c1', 'b1', 'x', 'b2', 'b3', 'd'] },
  ])('$name', ({ boardId, to, expected }) => {
    const list = [ws('c1', { kind: 'conversation' }), board('b1'), ws('x'), board('b2'), board('b3'), ws('d')];
    expect(ids(reorderLibraryBoards(list, boardId, to))).toEqual(expected);
  });

  it.each([
    { name: 'moves a conversation among the conversations only', id: 'c3', to: 0, expected: ['t', 'c3', 'b1', 'c1', 'c2', 'd'] },
    { name: 'clamps past the end', id: 'c1', to: 9, expected: ['t', 'c2', 'b1', 'c3', 'c1', 'd'] },
    { name: 'leaves the temporary conversation where it is', id: 't', to: 2, expected: ['t', 'c1', 'b1', 'c2', 'c3', 'd'] },
  ])('$name', ({ id, to, expected }) => {
    const conversation = (key: string) => ws(key, { kind: 'conversation' });
    const list = [ws('t', { kind: 'conversation', id: 'chat-incognito' }), conversation('c1'), board('b1'), conversation('c2'), conversation('c3'), ws('d')];
    const named = (workspaces: Workspace[]) => workspaces.map((workspace) => (workspace.id === 'chat-incognito' ? 't' : workspace.id));
    expect(named(reorderConversations(list, id === 't' ? 'chat-incognito' : id, to))).toEqual(expected);
  });

  it('a board without view settings reads the defaults', () => {
    expect(libraryChromeOf(board('b1'))).toEqual({ groupingMode: 'status', labelOverrides: {}, viewerMode: 'pemby' });
    expect(libraryChromeOf({ library: { groupingMode: 'date', labelOverrides: { a: 'A' }, viewerMode: 'dr' } })).toEqual({
      groupingMode: 'date',
      labelOverrides: { a: 'A' },
      viewerMode: 'dr',
    });
  });

  it('trims group label overrides and drops an empty one', () => {
    const chrome = { groupingMode: 'status' as const, labelOverrides: { noted: 'Seen' }, viewerMode: 'pemby' as const };
    expect(withLabelOverride(chrome, 'tracking', '  Watching ').labelOverrides).toEqual({ noted: 'Seen', tracking: 'Watching' });
    expect(withLabelOverride(chrome, 'noted', '  ').labelOverrides).toEqual({});
  });
});

describe('createConversation', () => {
  it('places a numbered conversation with a synthetic patient and a clinician first', () => {
    const now = 1_700_000_000_000;
    const time = now.toString(36);
    const { workspaces, conversation } = createConversation([ws('ws-pocketparley', { kind: 'conversation' }), board('ws-default')], now);
    expect(workspaces[0]).toBe(conversation);
    expect(conversation).toEqual({
      id: `chat-${time}`,
      name: 'Conversation 2',
      description: 'Local conversation',
      color: '#64748b',
      kind: 'conversation',
      patientContext: {
        patientId: `synthetic-patient-${time}`,
        encounterId: `synthetic-encounter-${time}`,
        patientParticipantId: `participant-patient-${time}`,
        synthetic: true,
      },
      participants: [
        { id: `participant-patient-${time}`, workspaceId: `chat-${time}`, canonicalName: 'New synthetic patient', role: 'patient', safeIdentifier: 'SYNTHETIC' },
        { id: `participant-clinician-chat-${time}`, workspaceId: `chat-${time}`, canonicalName: 'Dr. Vexom', role: 'clinician', safeIdentifier: 'CARE TEAM' },
      ],
    });
    expect(isChatConversation(conversation.id)).toBe(true);
  });
});

describe('itemMedia', () => {
  const ref = (id: string) => ({ id, type: 'image' as const, url: 'u', name: id, detail: '', origin: 'local' as const });
  it.each([
    { name: 'media blocks in block order', item: { blocks: [{ id: 'a', type: 'media' as const, media: ref('a') }, { id: 't', type: 'text' as const, text: '' }, { id: 'b', type: 'media' as const, media: ref('b') }], attachment: ref('x') }, expected: ['a', 'b'] },
    { name: 'else the single attachment', item: { blocks: [], attachment: ref('x') }, expected: ['x'] },
    { name: 'else nothing', item: {}, expected: [] },
  ])('$name', ({ item, expected }) => {
    expect(itemMedia(item).map((media) => media.id)).toEqual(expected);
  });
});
