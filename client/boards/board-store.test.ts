import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStore } from '../frame/preferences.ts';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { connectBoardAutosave, createBoardStore } from './board-store.ts';
import { createSaveScheduler } from './save-scheduler.ts';
import { startWorkspaceState } from './startup.ts';
import { card } from './fixtures.test-support.ts';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

const NOW = Date.parse('2026-06-10T09:00:00.000Z');

function setup({
  reducedMotion = false,
  workspaces = [] as Workspace[],
  items = [] as VerevuruzItem[],
  busy = (_id: string): boolean => false,
} = {}) {
  const preferences = memoryStore();
  let clock = NOW;
  const start = startWorkspaceState({ items, workspaces }, preferences, NOW);
  const store = createBoardStore(start, {
    now: () => (clock += 1),
    reducedMotion: () => reducedMotion,
    preferences,
    isConversationBusy: busy,
  });
  return { store, preferences };
}

const ids = (list: readonly { id: string }[]) => list.map((entry) => entry.id);

describe('library boards in the board store', () => {
  it('a new board becomes active, is remembered on the device and arrives for 0.38 s', () => {
    const { store, preferences } = setup();
    const board = store.createLibraryBoard();
    expect(store.getSnapshot().activeBoardId).toBe(board.id);
    expect(preferences.entries()['pocketparley:activeBoardId']).toBe(board.id);
    expect(store.getSnapshot().arrivingBoardIds).toEqual([board.id]);
    vi.advanceTimersByTime(379);
    expect(store.getSnapshot().arrivingBoardIds).toEqual([board.id]);
    vi.advanceTimersByTime(1);
    expect(store.getSnapshot().arrivingBoardIds).toEqual([]);
  });

  it('deleting Board 2 while Board 1 is leaving does nothing; afterwards it moves its cards home and Undo restores all', () => {
    const { store } = setup();
    const board1 = store.createLibraryBoard();
    const board2 = store.createLibraryBoard();
    store.setItems([...store.getSnapshot().items, card('c1', board2.id), card('c2', board2.id), card('c3', board1.id)]);
    const positionOfBoard2 = ids(store.getSnapshot().workspaces).indexOf(board2.id);

    expect(store.deleteLibraryBoard(board1.id)).toBe(true);
    expect(store.getSnapshot().leavingBoardIds).toEqual([board1.id]);
    expect(store.deleteLibraryBoard(board2.id)).toBe(false);
    vi.advanceTimersByTime(560);
    expect(ids(store.getSnapshot().workspaces)).not.toContain(board1.id);
    expect(store.getSnapshot().toast?.text).toBe('Board 1 moved to Library');
    expect(store.getSnapshot().items.find((entry) => entry.id === 'c3')?.workspaceId).toBe('ws-default');

    expect(store.deleteLibraryBoard(board2.id)).toBe(true);
    vi.advanceTimersByTime(560);
    const afterDelete = store.getSnapshot();
    expect(afterDelete.toast).toMatchObject({ text: 'Board 2 moved to Library', actionLabel: 'Undo' });
    expect(afterDelete.activeBoardId).toBe('ws-default');
    expect(afterDelete.items.filter((entry) => entry.id.startsWith('c')).map((entry) => entry.workspaceId)).toEqual([
      'ws-default',
      'ws-default',
      'ws-default',
    ]);

    vi.advanceTimersByTime(7000);
    store.actOnToast();
    const restored = store.getSnapshot();
    expect(ids(restored.workspaces).indexOf(board2.id)).toBe(positionOfBoard2 - 1);
    expect(restored.items.filter((entry) => entry.workspaceId === board2.id).map((entry) => entry.id)).toEqual(['c1', 'c2']);
    expect(restored.activeBoardId).toBe(board2.id);
    expect(restored.arrivingBoardIds).toEqual([board2.id]);
    expect(restored.toast).toBeNull();
  });

  it('the undo notice goes away after 8 s and Undo then does nothing', () => {
    const { store } = setup({ reducedMotion: true });
    const board = store.createLibraryBoard();
    store.deleteLibraryBoard(board.id);
    expect(store.getSnapshot().toast).not.toBeNull();
    vi.advanceTimersByTime(8000);
    expect(store.getSnapshot().toast).toBeNull();
    store.actOnToast();
    expect(ids(store.getSnapshot().workspaces)).not.toContain(board.id);
  });

  it('with reduced motion a board is removed at once', () => {
    const { store } = setup({ reducedMotion: true });
    const board = store.createLibraryBoard();
    store.deleteLibraryBoard(board.id);
    expect(ids(store.getSnapshot().workspaces)).not.toContain(board.id);
  });

  it('refuses to delete the Library home or a workspace that is not a library board', () => {
    const { store } = setup();
    expect(store.deleteLibraryBoard('ws-default')).toBe(false);
    expect(store.deleteLibraryBoard('ws-pocketparley')).toBe(false);
    expect(store.deleteLibraryBoard('board-none')).toBe(false);
  });
});

describe('deleting a conversation', () => {
  const chat = (id: string, name: string): Workspace => ({ id, name, color: '#000', kind: 'conversation' });
  const chats = [chat('chat-a', 'Sleep review'), chat('chat-b', 'Medication'), { ...chat('chat-incognito', 'Incognito'), ephemeral: true }];
  const where = (store: ReturnType<typeof setup>['store'], id: string) => {
    const found = store.getSnapshot().items.find((entry) => entry.id === id);
    return [found?.workspaceId, found?.previousWorkspaceId ?? null];
  };

  it('hands the active place on first, leaves the list after 0.56 s with its items set aside, and Undo puts it back', () => {
    const { store } = setup({ workspaces: chats, items: [card('t1', 'chat-a', { turnId: 't1' }), card('t2', 'chat-b')] });
    store.setActiveWorkspace('chat-a');
    const listed = ids(store.getSnapshot().workspaces);
    expect(store.deleteConversation('chat-a')).toBe(true);
    expect(store.getSnapshot()).toMatchObject({ activeWorkspaceId: 'chat-b', leavingBoardIds: ['chat-a'] });
    vi.advanceTimersByTime(559);
    expect(ids(store.getSnapshot().workspaces)).toContain('chat-a');
    vi.advanceTimersByTime(1);
    expect(ids(store.getSnapshot().workspaces)).not.toContain('chat-a');
    expect(store.getSnapshot().toast).toMatchObject({ text: 'Sleep review moved to recovery', actionLabel: 'Undo' });
    expect([where(store, 't1'), where(store, 't2')]).toEqual([
      ['ws-deleted', 'chat-a'],
      ['chat-b', null],
    ]);

    store.actOnToast();
    expect(ids(store.getSnapshot().workspaces)).toEqual(listed);
    expect(where(store, 't1')).toEqual(['chat-a', null]);
    expect(store.getSnapshot().items.find((entry) => entry.id === 't1')).not.toHaveProperty('deletedAt');
  });

  it('the active conversation at the end of the list hands over to the one before it', () => {
    const { store } = setup({ workspaces: chats, reducedMotion: true });
    store.setActiveWorkspace('chat-b');
    expect(store.deleteConversation('chat-b')).toBe(true);
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-a');
  });

  it.each([
    { name: 'the temporary conversation', workspaces: chats, id: 'chat-incognito' },
    { name: 'the built-in sample conversation', workspaces: chats, id: 'ws-pocketparley' },
    { name: 'a library board', workspaces: chats, id: 'ws-default' },
    { name: 'one whose reply is running', workspaces: chats, id: 'chat-a', busy: (id: string): boolean => id === 'chat-a' },
    { name: 'while another deletion is pending', workspaces: chats, id: 'chat-b', first: 'chat-a' },
  ])('is refused for $name', ({ workspaces, id, busy, first }) => {
    const { store } = setup({ workspaces, ...(busy ? { busy } : {}) });
    if (first) store.deleteConversation(first);
    const before = store.getSnapshot().workspaces;
    expect(store.deleteConversation(id)).toBe(false);
    vi.advanceTimersByTime(600);
    expect(ids(store.getSnapshot().workspaces)).toContain(id);
    if (!first) expect(store.getSnapshot().workspaces).toBe(before);
  });
});

describe('items and the active conversation in the board store', () => {
  it('deleting a selection parks the widget, bins the note and closes its focus', () => {
    const { store } = setup({ items: [card('note', 'ws-default'), card('w', 'ws-default', { type: 'widget' })] });
    store.select(['note', 'w']);
    store.focus('note');
    store.softDeleteItems(['note', 'w']);
    const state = store.getSnapshot();
    expect(state.selectedItemIds).toEqual([]);
    expect(state.focusedItemId).toBeNull();
    expect(state.items.map((entry) => [entry.id, entry.workspaceId, entry.isIdle ?? false])).toEqual([
      ['note', 'ws-deleted', false],
      ['w', 'ws-default', true],
    ]);
  });

  it('merges widget-update details and ignores incomplete ones', () => {
    const { store } = setup({ items: [card('widget-mood', 'ws-default', { type: 'widget', moodValue: 55 })] });
    const notified = vi.fn();
    store.subscribe(notified);
    store.applyWidgetUpdate({ id: 'widget-mood' });
    expect(notified).not.toHaveBeenCalled();
    store.applyWidgetUpdate({ id: 'widget-mood', patch: { moodValue: 70 } });
    expect(store.getSnapshot().items[0]?.moodValue).toBe(70);
  });

  it('an active workspace that is not a listed conversation returns to the default conversation', () => {
    const { store } = setup();
    const conversation = store.createConversation();
    store.setActiveWorkspace(conversation.id);
    expect(store.getSnapshot().activeWorkspaceId).toBe(conversation.id);
    store.setActiveWorkspace('chat-incognito');
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-incognito');
    store.setActiveWorkspace('ws-default');
    expect(store.getSnapshot().activeWorkspaceId).toBe('ws-pocketparley');
  });

  it('a subscription ends with its own dispose', () => {
    const { store } = setup();
    const listener = vi.fn();
    const dispose = store.subscribe(listener);
    store.setGroupingMode('date');
    dispose();
    store.setGroupingMode('type');
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe('autosave wiring', () => {
  it('saves local changes of what is saved, not marks, selection or changes from another window', () => {
    const { store } = setup({ items: [card('a', 'ws-default')] });
    const save = vi.fn();
    const scheduler = createSaveScheduler(save);
    connectBoardAutosave(store, scheduler);

    store.select(['a']);
    store.focus('a');
    store.applyRemote({ items: [card('b', 'ws-default')], workspaces: store.getSnapshot().workspaces });
    vi.advanceTimersByTime(1000);
    expect(save).not.toHaveBeenCalled();
    expect(ids(store.getSnapshot().items)).toEqual(['b']);

    store.updateItem('b', { status: 'resolved' });
    store.setGroupingMode('feeling');
    vi.advanceTimersByTime(700);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('a change from another window keeps the temporary conversation in this one', () => {
    const { store } = setup();
    store.setItems([card('secret', 'chat-incognito'), card('x', 'ws-default')]);
    store.applyRemote({ items: [card('y', 'ws-default')] });
    expect(ids(store.getSnapshot().items)).toEqual(['y', 'secret']);
  });
});
