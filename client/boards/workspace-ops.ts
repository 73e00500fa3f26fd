// Operations on the workspace list. Each returns a new list; none touches the store, which
// follows the state through the autosave.
import { base36Time as base36Now } from '../model/ids.ts';
import type { LibraryChrome, Workspace } from '../model/workspace.ts';
import { defaultConversationWorkspace, deletedSpaceWorkspace, isLibraryBoard } from './workspace.ts';
import { DEFAULT_CONVERSATION_ID, DELETED_SPACE_ID, LIBRARY_HOME_ID, isTemporaryConversation } from '../model/workspace-ids.ts';

export const NEUTRAL_BOARD_COLOR = '#64748b';

/** Makes sure the Library home exists and is a library board. */
export function ensureLibraryHome(workspaces: readonly Workspace[]): { workspaces: Workspace[]; changed: boolean } {
  const at = workspaces.findIndex((workspace) => workspace.id === LIBRARY_HOME_ID);
  if (at < 0) {
    const home: Workspace = { id: LIBRARY_HOME_ID, name: 'Library', color: NEUTRAL_BOARD_COLOR, kind: 'board' };
    return { workspaces: [...workspaces, home], changed: true };
  }
  const home = workspaces[at] as Workspace;
  if (home.kind === 'board') return { workspaces: [...workspaces], changed: false };
  const next = [...workspaces];
  next[at] = { ...home, kind: 'board', name: home.name === '' ? 'Library' : home.name };
  return { workspaces: next, changed: true };
}

/** The default conversation first, the Deleted space last, whatever order they were stored in. */
export function orderWorkspaces(workspaces: readonly Workspace[]): Workspace[] {
  const conversation = workspaces.find((workspace) => workspace.id === DEFAULT_CONVERSATION_ID) ?? defaultConversationWorkspace();
  const deleted = workspaces.find((workspace) => workspace.id === DELETED_SPACE_ID) ?? deletedSpaceWorkspace();
  const rest = workspaces.filter((workspace) => workspace.id !== DEFAULT_CONVERSATION_ID && workspace.id !== DELETED_SPACE_ID);
  return [conversation, ...rest, deleted];
}

export function createLibraryBoard(workspaces: readonly Workspace[], now: number): { workspaces: Workspace[]; board: Workspace } {
  const count = workspaces.filter(isLibraryBoard).length;
  const board: Workspace = { id: `board-${base36Now(now)}`, name: `Board ${count}`, color: NEUTRAL_BOARD_COLOR, kind: 'board' };
  return { workspaces: [...workspaces, board], board };
}

/** Blank names are ignored. */
export function renameLibraryBoard(workspaces: readonly Workspace[], id: string, text: string): Workspace[] {
  const name = text.trim();
  if (name === '') return [...workspaces];
  return workspaces.map((workspace) => (workspace.id === id ? { ...workspace, name } : workspace));
}

/** Renames a conversation, never a board; a blank name is ignored. */
export function renameConversation(workspaces: readonly Workspace[], id: string, text: string): Workspace[] {
  const name = text.trim();
  if (name === '') return [...workspaces];
  return workspaces.map((workspace) => (workspace.id === id && !isLibraryBoard(workspace) ? { ...workspace, name } : workspace));
}

/**
 * Moves one library board among the library boards; every other workspace keeps its position.
 * The index counts library boards only.
 */
export function reorderLibraryBoards(workspaces: readonly Workspace[], boardId: string, toIndex: number): Workspace[] {
  const boards = workspaces.filter(isLibraryBoard);
  const from = boards.findIndex((board) => board.id === boardId);
  if (from < 0) return [...workspaces];
  const [moving] = boards.splice(from, 1);
  const target = Math.min(Math.max(Math.round(Number.isFinite(toIndex) ? toIndex : 0), 0), boards.length);
  boards.splice(target, 0, moving as Workspace);
  let next = 0;
  return workspaces.map((workspace) => (isLibraryBoard(workspace) ? (boards[next++] as Workspace) : workspace));
}

/**
 * Moves one conversation among the conversations; the temporary one, which is always shown first,
 * takes no part and every other workspace keeps its position. The index counts those conversations.
 */
export function reorderConversations(workspaces: readonly Workspace[], conversationId: string, toIndex: number): Workspace[] {
  const movable = (workspace: Workspace) => workspace.kind === 'conversation' && !isTemporaryConversation(workspace.id);
  const conversations = workspaces.filter(movable);
  const from = conversations.findIndex((conversation) => conversation.id === conversationId);
  if (from < 0) return [...workspaces];
  const [moving] = conversations.splice(from, 1);
  const target = Math.min(Math.max(Math.round(Number.isFinite(toIndex) ? toIndex : 0), 0), conversations.length);
  conversations.splice(target, 0, moving as Workspace);
  let next = 0;
  return workspaces.map((workspace) => (movable(workspace) ? (conversations[next++] as Workspace) : workspace));
}

export function setLibraryChrome(workspaces: readonly Workspace[], boardId: string, chrome: LibraryChrome): Workspace[] {
  return workspaces.map((workspace) => (workspace.id === boardId ? { ...workspace, library: chrome } : workspace));
}

/** A label that trims to nothing removes the override. */
export function withLabelOverride(chrome: LibraryChrome, groupKey: string, label: string): LibraryChrome {
  const labelOverrides = { ...chrome.labelOverrides };
  const trimmed = label.trim();
  if (trimmed === '') delete labelOverrides[groupKey];
  else labelOverrides[groupKey] = trimmed;
  return { ...chrome, labelOverrides };
}

/** A new local conversation with a synthetic patient and a clinician, placed first. */
export function createConversation(workspaces: readonly Workspace[], now: number): { workspaces: Workspace[]; conversation: Workspace } {
  const time = base36Now(now);
  const id = `chat-${time}`;
  const patientParticipantId = `participant-patient-${time}`;
  const count = workspaces.filter((workspace) => workspace.kind === 'conversation').length;
  const conversation: Workspace = {
    id,
    name: `Conversation ${count + 1}`,
    description: 'Local conversation',
    color: NEUTRAL_BOARD_COLOR,
    kind: 'conversation',
    patientContext: {
      patientId: `synthetic-patient-${time}`,
      encounterId: `synthetic-encounter-${time}`,
      patientParticipantId,
      synthetic: true,
    },
    participants: [
      {
        id: patientParticipantId,
        workspaceId: id,
        canonicalName: 'New synthetic patient',
        role: 'patient',
        safeIdentifier: 'SYNTHETIC',
      },
      {
        id: `participant-clinician-${id}`,
        workspaceId: id,
        canonicalName: 'Dr. Vexom',
        role: 'clinician',
        safeIdentifier: 'CARE TEAM',
      },
    ],
  };
  return { workspaces: [conversation, ...workspaces], conversation };
}
