// The in-memory workspace state the main window owns and every surface renders: workspaces,
// items, what is active, and the short-lived marks and notice of board arrivals and deletions.
// Framework-free (subscribe / getSnapshot); surfaces bind it with useSyncExternalStore.
import type { PreferenceStore } from '../frame/preferences.ts';
import { storageKeys } from '../frame/preferences.ts';
import {
  applyWidgetUpdate,
  moveItems,
  softDeleteItems,
  unparkWidget,
  updateItem,
} from './item-ops.ts';
import type { ItemPatch } from './item-ops.ts';
import { createHeldItems, mergeHeldItems } from './held-items.ts';
import type { Timers } from './save-scheduler.ts';
import { pageTimers } from './save-scheduler.ts';
import type { StartState } from './startup.ts';
import { resolveActiveBoard, resolveActiveConversation } from './startup.ts';
import type { GroupingMode, LibraryChrome, VerevuruzItem, Workspace } from '../model/workspace.ts';
import type { Participant } from '../model/participant.ts';
import { isLibraryBoard, libraryBoardDisplayName } from './workspace.ts';
import { DEFAULT_CONVERSATION_ID, LIBRARY_HOME_ID, isTemporaryConversation } from '../model/workspace-ids.ts';
import { isTemporaryWorkspace } from '../model/workspace.ts';
import { conversationsShown, moveIntoDeletedSpace, neighbourConversation, returnFromDeletedSpace } from './conversation-deletion.ts';
import {
  createConversation as createConversationRecord,
  createLibraryBoard as createLibraryBoardRecord,
  orderWorkspaces,
  renameConversation as renameConversationRecord,
  renameLibraryBoard as renameLibraryBoardRecord,
  reorderConversations as reorderConversationRecords,
  reorderLibraryBoards as reorderLibraryBoardRecords,
  setLibraryChrome as setLibraryChromeRecord,
} from './workspace-ops.ts';

export const BOARD_ARRIVING_MS = 380;
export const BOARD_LEAVING_MS = 560;
export const UNDO_NOTICE_MS = 8000;

export interface BoardToast {
  /** Grows with every notice, so a surface can tell a new notice from the one it shows. */
  id: number;
  text: string;
  /** "Undo" when the notice offers it. */
  actionLabel: string | null;
}

export interface BoardState {
  workspaces: Workspace[];
  items: VerevuruzItem[];
  /** The open conversation: the temporary one or a listed conversation. */
  activeWorkspaceId: string;
  activeBoardId: string;
  groupingMode: GroupingMode;
  arrivingBoardIds: string[];
  leavingBoardIds: string[];
  toast: BoardToast | null;
  selectedItemIds: string[];
  focusedItemId: string | null;
}

/** "local": a change made in this window; "remote": one taken over from another window's save. */
export type ChangeOrigin = 'local' | 'remote';

export type ChangeListener = (previous: BoardState, next: BoardState, origin: ChangeOrigin) => void;

export interface BoardStoreDeps {
  now(): number;
  reducedMotion(): boolean;
  preferences: PreferenceStore;
  timers?: Timers;
  /** A reply is running in the conversation: it cannot be deleted under the reply's feet. */
  isConversationBusy?(conversationId: string): boolean;
  /**
   * Hands the news of a change to the subscribers (the views); at once when not given. Change
   * listeners (the autosave) always hear of a change at once.
   */
  deliver?(notify: () => void): void;
}

/** What another window's saved snapshot brings. */
export interface RemoteBoard {
  items: readonly VerevuruzItem[];
  workspaces?: readonly Workspace[];
}

export interface BoardStore {
  getSnapshot(): BoardState;
  subscribe(listener: () => void): () => void;
  onChange(listener: ChangeListener): () => void;

  setItems(items: VerevuruzItem[]): void;
  updateItem(id: string, patch: ItemPatch): void;
  /** The detail of a "pocketparley:widget-update" event; one without id or patch changes nothing. */
  applyWidgetUpdate(detail: unknown): void;
  softDeleteItems(ids: readonly string[]): void;
  moveItems(ids: readonly string[], workspaceId: string): void;
  unparkWidget(id: string): void;
  select(ids: readonly string[]): void;
  focus(itemId: string | null): void;

  setActiveWorkspace(id: string): void;
  setActiveBoard(id: string): void;
  setGroupingMode(mode: GroupingMode): void;
  createLibraryBoard(): Workspace;
  renameLibraryBoard(id: string, text: string): void;
  /** Trimmed; a blank name is ignored. */
  renameConversation(id: string, text: string): void;
  /** False when refused: the Library home, an unknown board, or another deletion under way. */
  deleteLibraryBoard(id: string): boolean;
  reorderLibraryBoards(boardId: string, toIndex: number): void;
  /** Moves a conversation among the conversations (the temporary one aside), as the deck's drags and keys do. */
  reorderConversations(conversationId: string, toIndex: number): void;
  setLibraryChrome(boardId: string, chrome: LibraryChrome): void;
  createConversation(): Workspace;
  /** Replaces the people of a workspace; every later prompt of the conversation reads them. */
  setParticipants(workspaceId: string, participants: readonly Participant[]): void;
  /**
   * False when refused: the temporary or the built-in sample conversation, another deletion under
   * way, the only conversation left, or one whose reply is running.
   */
  deleteConversation(id: string): boolean;

  /** Runs the action of the notice on show (Undo), then closes it. */
  actOnToast(): void;
  dismissToast(): void;
  /**
   * Takes over another window's saved board; items this window holds keep this window's copy
   * (see `holdItems`), temporary conversations stay as they are here.
   */
  applyRemote(remote: RemoteBoard): void;
  /** A change another window made and stored, taken over here without being saved back. */
  applyRemoteItem(id: string, patch: ItemPatch): void;
  /**
   * Items this window is writing (a running reply's message and answer): another window's board
   * does not replace them until the returned release, and after it until a save begun since has
   * ended (see `beginSave`).
   */
  holdItems(ids: readonly string[]): () => void;
  /** The board's state is being saved; returns the call that says the save has ended. */
  beginSave(): () => void;
  /** Cancels the store's timers. */
  dispose(): void;
}

export function createBoardStore(start: StartState, deps: BoardStoreDeps): BoardStore {
  const timers = deps.timers ?? pageTimers;
  let state: BoardState = {
    ...start,
    activeWorkspaceId: resolveActiveConversation(start.activeWorkspaceId, start.workspaces),
    arrivingBoardIds: [],
    leavingBoardIds: [],
    toast: null,
    selectedItemIds: [],
    focusedItemId: null,
  };
  const listeners = new Set<() => void>();
  const notifyListeners = () => {
    for (const listener of listeners) listener();
  };
  const deliver = deps.deliver ?? ((notify: () => void) => notify());
  const changeListeners = new Set<ChangeListener>();
  const handles = new Set<unknown>();
  let toastCount = 0;
  let toastAction: (() => void) | null = null;
  let pendingDeletion: string | null = null;
  const held = createHeldItems();

  const later = (ms: number, run: () => void) => {
    const handle = timers.setTimeout(() => {
      handles.delete(handle);
      run();
    }, ms);
    handles.add(handle);
  };

  const commit = (patch: Partial<BoardState>, origin: ChangeOrigin = 'local') => {
    const previous = state;
    const next = { ...state, ...patch };
    next.activeWorkspaceId = resolveActiveConversation(next.activeWorkspaceId, next.workspaces);
    state = next;
    if (next.activeBoardId !== previous.activeBoardId) deps.preferences.write(storageKeys.activeBoardId, next.activeBoardId);
    for (const listener of changeListeners) listener(previous, next, origin);
    deliver(notifyListeners);
  };

  const markArriving = (boardId: string) => {
    commit({ arrivingBoardIds: [...state.arrivingBoardIds, boardId] });
    later(BOARD_ARRIVING_MS, () => commit({ arrivingBoardIds: state.arrivingBoardIds.filter((id) => id !== boardId) }));
  };

  const showToast = (text: string, action: (() => void) | null) => {
    toastCount += 1;
    const id = toastCount;
    toastAction = action;
    commit({ toast: { id, text, actionLabel: action ? 'Undo' : null } });
    later(UNDO_NOTICE_MS, () => {
      if (state.toast?.id !== id) return;
      toastAction = null;
      commit({ toast: null });
    });
  };

  const finishDeletion = (boardId: string) => {
    pendingDeletion = null;
    const index = state.workspaces.findIndex((workspace) => workspace.id === boardId);
    const board = state.workspaces[index];
    if (!board) {
      commit({ leavingBoardIds: state.leavingBoardIds.filter((id) => id !== boardId) });
      return;
    }
    const movedIds = state.items.filter((item) => item.workspaceId === boardId).map((item) => item.id);
    const wasActive = state.activeBoardId === boardId;
    commit({
      items: moveItems(state.items, movedIds, LIBRARY_HOME_ID),
      workspaces: state.workspaces.filter((workspace) => workspace.id !== boardId),
      leavingBoardIds: state.leavingBoardIds.filter((id) => id !== boardId),
      activeBoardId: wasActive ? LIBRARY_HOME_ID : state.activeBoardId,
    });
    showToast(`${libraryBoardDisplayName(board)} moved to Library`, () => {
      const workspaces = state.workspaces.some((workspace) => workspace.id === boardId)
        ? state.workspaces
        : [...state.workspaces.slice(0, index), board, ...state.workspaces.slice(index)];
      commit({ workspaces, items: moveItems(state.items, movedIds, boardId), activeBoardId: boardId });
      markArriving(boardId);
    });
  };

  const finishConversationDeletion = (conversationId: string) => {
    pendingDeletion = null;
    const index = state.workspaces.findIndex((workspace) => workspace.id === conversationId);
    const conversation = state.workspaces[index];
    const leavingBoardIds = state.leavingBoardIds.filter((id) => id !== conversationId);
    if (!conversation) {
      commit({ leavingBoardIds });
      return;
    }
    const workspaces = state.workspaces.filter((workspace) => workspace.id !== conversationId);
    const moved = moveIntoDeletedSpace(state.items, conversationId, deps.now());
    const activeWorkspaceId =
      state.activeWorkspaceId === conversationId ? (conversationsShown(workspaces)[0]?.id ?? DEFAULT_CONVERSATION_ID) : state.activeWorkspaceId;
    commit({ workspaces, items: moved.items, leavingBoardIds, activeWorkspaceId });
    showToast(`${conversation.name} moved to recovery`, () => {
      const back = state.workspaces.some((workspace) => workspace.id === conversationId)
        ? state.workspaces
        : [...state.workspaces.slice(0, index), conversation, ...state.workspaces.slice(index)];
      commit({ workspaces: back, items: returnFromDeletedSpace(state.items, moved.movedIds, conversationId) });
      markArriving(conversationId);
    });
  };

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    onChange(listener) {
      changeListeners.add(listener);
      return () => void changeListeners.delete(listener);
    },

    setItems: (items) => commit({ items }),
    updateItem: (id, patch) => commit({ items: updateItem(state.items, id, patch) }),
    applyWidgetUpdate(detail) {
      const items = applyWidgetUpdate(state.items, detail);
      if (items) commit({ items });
    },
    softDeleteItems(ids) {
      const { items, deletedIds } = softDeleteItems(state.items, ids, deps.now());
      const focusClosed = state.focusedItemId !== null && deletedIds.includes(state.focusedItemId);
      commit({ items, selectedItemIds: [], focusedItemId: focusClosed ? null : state.focusedItemId });
    },
    moveItems: (ids, workspaceId) => commit({ items: moveItems(state.items, ids, workspaceId) }),
    unparkWidget: (id) => commit({ items: unparkWidget(state.items, id) }),
    select: (ids) => commit({ selectedItemIds: [...ids] }),
    focus: (itemId) => commit({ focusedItemId: itemId }),

    setActiveWorkspace: (id) => commit({ activeWorkspaceId: id }),
    setActiveBoard: (id) => commit({ activeBoardId: resolveActiveBoard(id, state.workspaces) }),
    setGroupingMode: (groupingMode) => commit({ groupingMode }),
    createLibraryBoard() {
      const { workspaces, board } = createLibraryBoardRecord(state.workspaces, deps.now());
      commit({ workspaces, activeBoardId: board.id });
      markArriving(board.id);
      return board;
    },
    renameLibraryBoard: (id, text) => commit({ workspaces: renameLibraryBoardRecord(state.workspaces, id, text) }),
    renameConversation: (id, text) => commit({ workspaces: renameConversationRecord(state.workspaces, id, text) }),
    deleteLibraryBoard(id) {
      if (id === LIBRARY_HOME_ID || pendingDeletion !== null) return false;
      const board = state.workspaces.find((workspace) => workspace.id === id);
      if (!board || !isLibraryBoard(board)) return false;
      pendingDeletion = id;
      commit({ leavingBoardIds: [...state.leavingBoardIds, id] });
      const delay = deps.reducedMotion() ? 0 : BOARD_LEAVING_MS;
      if (delay === 0) finishDeletion(id);
      else later(delay, () => finishDeletion(id));
      return true;
    },
    reorderLibraryBoards: (boardId, toIndex) =>
      commit({ workspaces: reorderLibraryBoardRecords(state.workspaces, boardId, toIndex) }),
    reorderConversations: (conversationId, toIndex) =>
      commit({ workspaces: reorderConversationRecords(state.workspaces, conversationId, toIndex) }),
    setLibraryChrome: (boardId, chrome) => commit({ workspaces: setLibraryChromeRecord(state.workspaces, boardId, chrome) }),
    createConversation() {
      const { workspaces, conversation } = createConversationRecord(state.workspaces, deps.now());
      commit({ workspaces });
      return conversation;
    },

    setParticipants(workspaceId, participants) {
      if (!state.workspaces.some((workspace) => workspace.id === workspaceId)) return;
      const list = participants.map((participant) => ({ ...participant, workspaceId }));
      commit({ workspaces: state.workspaces.map((workspace) => (workspace.id === workspaceId ? { ...workspace, participants: list } : workspace)) });
    },

    deleteConversation(id) {
      const conversation = state.workspaces.find((workspace) => workspace.id === id);
      if (!conversation || isTemporaryWorkspace(conversation) || id === DEFAULT_CONVERSATION_ID) return false;
      if (pendingDeletion !== null || deps.isConversationBusy?.(id)) return false;
      const shown = conversationsShown(state.workspaces);
      if (!shown.some((workspace) => workspace.id === id) || shown.length <= 1) return false;
      pendingDeletion = id;
      const patch: Partial<BoardState> = { leavingBoardIds: [...state.leavingBoardIds, id] };
      if (state.activeWorkspaceId === id) patch.activeWorkspaceId = neighbourConversation(shown, id);
      commit(patch);
      const delay = deps.reducedMotion() ? 0 : BOARD_LEAVING_MS;
      if (delay === 0) finishConversationDeletion(id);
      else later(delay, () => finishConversationDeletion(id));
      return true;
    },

    actOnToast() {
      const action = toastAction;
      toastAction = null;
      commit({ toast: null });
      action?.();
    },
    dismissToast() {
      toastAction = null;
      commit({ toast: null });
    },
    applyRemote(remote) {
      const temporaryItems = state.items.filter((item) => isTemporaryConversation(item.workspaceId));
      const temporaryWorkspaces = state.workspaces.filter(
        (workspace) => workspace.ephemeral === true || isTemporaryConversation(workspace.id),
      );
      const kept = state.items.filter((item) => !isTemporaryConversation(item.workspaceId));
      const patch: Partial<BoardState> = { items: [...mergeHeldItems(remote.items, kept, held), ...temporaryItems] };
      if (remote.workspaces && remote.workspaces.length > 0) {
        patch.workspaces = [...orderWorkspaces(remote.workspaces), ...temporaryWorkspaces];
      }
      commit(patch, 'remote');
    },
    applyRemoteItem: (id, patch) => commit({ items: updateItem(state.items, id, patch) }, 'remote'),
    holdItems: (ids) => held.hold(ids),
    beginSave: () => held.beginSave(),
    dispose() {
      for (const handle of handles) timers.clearTimeout(handle);
      handles.clear();
    },
  };
}

/** The four things whose change is saved; marks, notices, selection and focus are not. */
export function persistableChanged(previous: BoardState, next: BoardState): boolean {
  return (
    previous.items !== next.items ||
    previous.workspaces !== next.workspaces ||
    previous.activeWorkspaceId !== next.activeWorkspaceId ||
    previous.groupingMode !== next.groupingMode
  );
}

/** Schedules a save on every local change of what is saved; remote changes are not saved back. */
export function connectBoardAutosave(store: BoardStore, scheduler: { schedule(): void }): () => void {
  return store.onChange((previous, next, origin) => {
    if (origin === 'local' && persistableChanged(previous, next)) scheduler.schedule();
  });
}
