// The in-memory workspace state a start begins with, from the loaded snapshot or from nothing.
import type { PreferenceStore } from '../frame/preferences.ts';
import { storageKeys } from '../frame/preferences.ts';
import { dedupeTemplates } from './item-ops.ts';
import type { GroupingMode, VerevuruzItem, Workspace } from '../model/workspace.ts';
import { defaultConversationWorkspace, deletedSpaceWorkspace, isLibraryBoard, libraryHomeWorkspace, videoLibraryWorkspace } from './workspace.ts';
import { DEFAULT_CONVERSATION_ID, DELETED_SPACE_ID, LIBRARY_HOME_ID, VIDEO_LIBRARY_ID, isChatConversation, isTemporaryConversation } from '../model/workspace-ids.ts';
import { isoTime } from '../model/ids.ts';
import { ensureLibraryHome, orderWorkspaces } from './workspace-ops.ts';
import { defaultWidgetItems } from './widgets/default-widgets.ts';

/** What start-up reads from a loaded snapshot. */
export interface LoadedBoard {
  items: readonly VerevuruzItem[];
  workspaces: readonly Workspace[];
  groupingMode?: string;
}

export interface StartState {
  items: VerevuruzItem[];
  workspaces: Workspace[];
  activeWorkspaceId: string;
  activeBoardId: string;
  groupingMode: GroupingMode;
}

const GROUPING_MODES: readonly GroupingMode[] = ['status', 'type', 'date', 'feeling'];

export function groupingModeOf(value: unknown): GroupingMode {
  return GROUPING_MODES.includes(value as GroupingMode) ? (value as GroupingMode) : 'status';
}

/** The temporary conversation, or a listed conversation; anything else returns to the default one. */
export function resolveActiveConversation(activeId: string, workspaces: readonly Workspace[]): string {
  if (isTemporaryConversation(activeId)) return activeId;
  const listed = workspaces.find((workspace) => workspace.id === activeId);
  if (listed && (listed.kind === 'conversation' || isChatConversation(listed.id))) return activeId;
  return DEFAULT_CONVERSATION_ID;
}

/** A stored board id that names no library board falls back to the Library home. */
export function resolveActiveBoard(storedId: string | null, workspaces: readonly Workspace[]): string {
  const boards = workspaces.filter(isLibraryBoard);
  const wanted = storedId ?? LIBRARY_HOME_ID;
  if (boards.length > 0 && !boards.some((board) => board.id === wanted)) return LIBRARY_HOME_ID;
  return wanted;
}

function builtInsAppended(workspaces: Workspace[]): Workspace[] {
  const next = [...workspaces];
  for (const builtIn of [libraryHomeWorkspace, videoLibraryWorkspace, deletedSpaceWorkspace, defaultConversationWorkspace]) {
    const record = builtIn();
    if (!next.some((workspace) => workspace.id === record.id)) next.push(record);
  }
  return next;
}

/**
 * Where an item goes whose workspace no longer exists. What belonged to a conversation (or is a
 * turn of one) waits in the Deleted space remembering its conversation: put into another
 * conversation it would join a thread it never was part of. A card goes to the Library home.
 */
export function rehomeOrphan(item: VerevuruzItem, now: number): VerevuruzItem {
  if (!isChatConversation(item.workspaceId) && typeof item.turnId !== 'string') return { ...item, workspaceId: LIBRARY_HOME_ID };
  return {
    ...item,
    workspaceId: DELETED_SPACE_ID,
    previousWorkspaceId: item.previousWorkspaceId ?? item.workspaceId,
    deletedAt: item.deletedAt ?? isoTime(now),
  };
}

/**
 * Start-up after the store has loaded. `snapshot` is null when nothing was stored; the active
 * board comes from the device's preference.
 */
export function startWorkspaceState(snapshot: LoadedBoard | null, preferences: PreferenceStore, now: number): StartState {
  const loadedItems = snapshot ? [...snapshot.items] : defaultWidgetItems(now);
  let items = dedupeTemplates(loadedItems);

  const stored = snapshot?.workspaces ?? [];
  const initial =
    stored.length > 0
      ? [...stored]
      : [libraryHomeWorkspace(), ...(items.some((item) => item.workspaceId === VIDEO_LIBRARY_ID) ? [videoLibraryWorkspace()] : [])];
  const workspaces = builtInsAppended(ensureLibraryHome(orderWorkspaces(initial)).workspaces);

  const known = new Set(workspaces.map((workspace) => workspace.id));
  items = items.map((item) => (known.has(item.workspaceId) ? item : rehomeOrphan(item, now)));

  return {
    items,
    workspaces,
    activeWorkspaceId: DEFAULT_CONVERSATION_ID,
    activeBoardId: resolveActiveBoard(preferences.read(storageKeys.activeBoardId), workspaces),
    groupingMode: groupingModeOf(snapshot?.groupingMode),
  };
}
