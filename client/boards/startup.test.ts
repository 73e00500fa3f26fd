import { describe, expect, it } from 'vitest';
import { memoryStore } from '../frame/preferences.ts';
import type { Workspace } from '../model/workspace.ts';
import { resolveActiveBoard, resolveActiveConversation, startWorkspaceState } from './startup.ts';
import { card } from './fixtures.test-support.ts';

const NOW = Date.parse('2026-06-10T09:00:00.000Z');
const ws = (id: string, fields: Partial<Workspace> = {}): Workspace => ({ id, name: id, color: '#000000', ...fields });
const item = card;
const ids = (list: readonly { id: string }[]) => list.map((entry) => entry.id);

describe('start-up', () => {
  it('with no stored snapshot holds the default widgets on the Library home and the built-in workspaces', () => {
    const state = startWorkspaceState(null, memoryStore(), NOW);
    expect(ids(state.workspaces)).toEqual(['ws-pocketparley', 'ws-default', 'ws-deleted', 'ws-clipvane']);
    expect(state.workspaces[1]).toMatchObject({ name: 'Halvera One', kind: 'board', description: 'Patient ↔ Rovora shared board' });
    expect(state.items).toHaveLength(14);
    expect(state.items.every((entry) => entry.workspaceId === 'ws-default' && entry.type === 'widget')).toBe(true);
    expect(state).toMatchObject({ activeWorkspaceId: 'ws-pocketparley', activeBoardId: 'ws-default', groupingMode: 'status' });
  });

  it('keeps the video library in place when an item lies on it and nothing else was stored', () => {
    const state = startWorkspaceState({ items: [item('v', 'ws-clipvane', { type: 'video' })], workspaces: [] }, memoryStore(), NOW);
    expect(ids(state.workspaces)).toEqual(['ws-pocketparley', 'ws-default', 'ws-clipvane', 'ws-deleted']);
    expect(state.items.map((entry) => entry.workspaceId)).toEqual(['ws-clipvane']);
  });

  it('orders a stored list, repairs the Library home and appends missing built-ins', () => {
    const stored = [ws('board-1', { kind: 'board' }), ws('ws-deleted'), ws('ws-default', { name: 'Halvera One' }), ws('chat-a', { kind: 'conversation' })];
    const state = startWorkspaceState({ items: [], workspaces: stored, groupingMode: 'feeling' }, memoryStore(), NOW);
    expect(ids(state.workspaces)).toEqual(['ws-pocketparley', 'board-1', 'ws-default', 'chat-a', 'ws-deleted', 'ws-clipvane']);
    expect(state.workspaces[2]).toMatchObject({ kind: 'board', name: 'Halvera One' });
    expect(state.groupingMode).toBe('feeling');
  });

  it('never puts an orphan into a conversation: cards go to the Library home, conversation items wait in the Deleted space', () => {
    const state = startWorkspaceState(
      {
        items: [
          item('lost-card', 'board-gone'),
          item('lost-turn', 'chat-gone', { turnId: 'lost-turn' }),
          item('turn-on-lost-board', 'board-gone', { turnId: 'turn-on-lost-board' }),
          item('note-of-lost-chat', 'chat-gone'),
          item('moved-twice', 'chat-gone', { previousWorkspaceId: 'chat-first', deletedAt: '2026-01-02T00:00:00.000Z' }),
          item('kept', 'ws-default'),
        ],
        workspaces: [ws('ws-default', { kind: 'board' })],
      },
      memoryStore(),
      NOW,
    );
    expect(state.items.map((entry) => [entry.id, entry.workspaceId, entry.previousWorkspaceId ?? null, entry.deletedAt ?? null])).toEqual([
      ['lost-card', 'ws-default', null, null],
      ['lost-turn', 'ws-deleted', 'chat-gone', '2026-06-10T09:00:00.000Z'],
      ['turn-on-lost-board', 'ws-deleted', 'board-gone', '2026-06-10T09:00:00.000Z'],
      ['note-of-lost-chat', 'ws-deleted', 'chat-gone', '2026-06-10T09:00:00.000Z'],
      ['moved-twice', 'ws-deleted', 'chat-first', '2026-01-02T00:00:00.000Z'],
      ['kept', 'ws-default', null, null],
    ]);
  });

  it('keeps one template per workspace and kind', () => {
    const template = (id: string) => item(id, 'ws-default', { isTemplate: true, templateKind: 'note' });
    const state = startWorkspaceState({ items: [template('t1'), template('t2')], workspaces: [] }, memoryStore(), NOW);
    expect(ids(state.items)).toEqual(['t1']);
  });

  it.each([
    { stored: null, expected: 'ws-default' },
    { stored: 'board-1', expected: 'board-1' },
    { stored: 'board-gone', expected: 'ws-default' },
    { stored: 'ws-pocketparley', expected: 'ws-default' },
  ])('a stored active board $stored opens $expected', ({ stored, expected }) => {
    const preferences = memoryStore(stored === null ? {} : { 'pocketparley:activeBoardId': stored });
    const state = startWorkspaceState({ items: [], workspaces: [ws('board-1', { kind: 'board' })] }, preferences, NOW);
    expect(state.activeBoardId).toBe(expected);
  });

  it('an unknown grouping mode reads as status', () => {
    expect(startWorkspaceState({ items: [], workspaces: [], groupingMode: 'colour' }, memoryStore(), NOW).groupingMode).toBe('status');
  });
});

describe('active workspace rules', () => {
  const list = [ws('ws-pocketparley', { kind: 'conversation' }), ws('chat-b', { kind: 'conversation' }), ws('ws-default', { kind: 'board' })];
  it.each([
    ['chat-b', 'chat-b'],
    ['chat-incognito', 'chat-incognito'],
    ['ws-default', 'ws-pocketparley'],
    ['chat-removed', 'ws-pocketparley'],
  ])('active %s resolves to %s', (active, expected) => {
    expect(resolveActiveConversation(active, list)).toBe(expected);
  });

  it('keeps any board id while there are no library boards at all', () => {
    expect(resolveActiveBoard('board-x', [ws('ws-pocketparley')])).toBe('board-x');
  });
});
