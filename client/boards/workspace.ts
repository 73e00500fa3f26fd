// The board vocabularies, the helpers that read items, and the workspaces the client always keeps.
import { DEFAULT_CONVERSATION_ID, DELETED_SPACE_ID, LIBRARY_HOME_ID, PRODUCT_NAME, SUPPORT_BOARD_ID, TEMPORARY_CONVERSATION_ID, VIDEO_LIBRARY_ID } from '../model/workspace-ids.ts';
import type { FeelingTag, ItemPriority, ItemStatus, LibraryChrome, Reaction, VerevuruzItem, Workspace } from '../model/workspace.ts';
/** The element id a rendered item carries. */
export const itemElementId = (itemId: string): string => `verevuruz-item-${itemId}`;

// --- vocabularies --------------------------------------------------------------------------

export const FEELING_TAGS: readonly { tag: FeelingTag; color: string }[] = [
  { tag: 'mood', color: '#fda4af' },
  { tag: 'energy', color: '#fcd34d' },
  { tag: 'focus', color: '#818cf8' },
  { tag: 'meds', color: '#6ee7b7' },
  { tag: 'sleep', color: '#c4b5fd' },
  { tag: 'sensory', color: '#67e8f9' },
  { tag: 'win', color: '#fdba74' },
  { tag: 'question', color: '#94a3b8' },
];

export const STATUSES: readonly { status: ItemStatus; label: string; color: string; background: string }[] = [
  { status: 'noted', label: 'NOTED', color: '#a1a1aa', background: '#f4f4f5' },
  { status: 'to-discuss', label: 'TO DISCUSS', color: '#6366f1', background: '#e0e7ff' },
  { status: 'tracking', label: 'TRACKING', color: '#f59e0b', background: '#fef3c7' },
  { status: 'resolved', label: 'RESOLVED', color: '#10b981', background: '#d1fae5' },
];

export const PRIORITIES: readonly { priority: ItemPriority; color: string }[] = [
  { priority: 'gentle', color: '#cbd5e1' },
  { priority: 'notable', color: '#fcd34d' },
  { priority: 'pressing', color: '#fb923c' },
  { priority: 'urgent', color: '#f43f5e' },
];

export const REACTIONS: readonly { reaction: Reaction; label: string; color: string }[] = [
  { reaction: 'R', label: 'PEMBY', color: '#6366f1' },
  { reaction: 'DR', label: 'DR', color: '#ec4899' },
];
export const NO_REACTION_COLOR = '#cbd5e1';

export const DEFAULT_LIBRARY_CHROME: LibraryChrome = { groupingMode: 'status', labelOverrides: {}, viewerMode: 'pemby' };

/** A board's view settings, with the defaults for what it has not set. */
export function libraryChromeOf(board: Pick<Workspace, 'library'>): LibraryChrome {
  return { ...DEFAULT_LIBRARY_CHROME, ...board.library, labelOverrides: { ...board.library?.labelOverrides } };
}

/** A missing status counts as "noted". */
export function itemStatus(item: Pick<VerevuruzItem, 'status'>): ItemStatus {
  return item.status ?? 'noted';
}

/** A missing feeling counts as 2 when grouping. */
export function itemFeeling(item: Pick<VerevuruzItem, 'feeling'>): number {
  return item.feeling ?? 2;
}

export function isLibraryBoard(workspace: Pick<Workspace, 'kind'>): boolean {
  return workspace.kind === 'board';
}

export function libraryBoardDisplayName(workspace: Pick<Workspace, 'id' | 'name'>): string {
  if (workspace.id === LIBRARY_HOME_ID && workspace.name === PRODUCT_NAME) return 'Library';
  return workspace.name === '' ? 'Library' : workspace.name;
}

// --- built-in workspaces -------------------------------------------------------------------

export const SAMPLE_PATIENT_NAME = 'Mara Lindqvist';
export const SAMPLE_PATIENT_NICKNAME = 'Mara';

export function libraryHomeWorkspace(): Workspace {
  return {
    id: LIBRARY_HOME_ID,
    name: PRODUCT_NAME,
    description: 'Patient ↔ Rovora shared board',
    color: '#6366f1',
    kind: 'board',
  };
}

export function videoLibraryWorkspace(): Workspace {
  return { id: VIDEO_LIBRARY_ID, name: 'Video library', description: 'Video library', color: '#ef4444' };
}

export function deletedSpaceWorkspace(): Workspace {
  return { id: DELETED_SPACE_ID, name: 'Deleted', description: 'Recently removed cards', color: '#94a3b8' };
}

export function supportBoardWorkspace(): Workspace {
  return { id: SUPPORT_BOARD_ID, name: 'Support', description: 'Submissions from support links', color: '#64748b' };
}

export function defaultConversationWorkspace(): Workspace {
  const id = DEFAULT_CONVERSATION_ID;
  return {
    id,
    name: 'Sleep check-in',
    description: `${SAMPLE_PATIENT_NAME} (synthetic) with Parley`,
    color: '#8b5cf6',
    kind: 'conversation',
    patientContext: {
      patientId: 'synthetic-patient-1042',
      encounterId: 'synthetic-encounter-1042',
      patientParticipantId: `participant-patient-${id}`,
      synthetic: true,
    },
    participants: [
      {
        id: `participant-patient-${id}`,
        workspaceId: id,
        canonicalName: SAMPLE_PATIENT_NAME,
        nickname: SAMPLE_PATIENT_NICKNAME,
        role: 'patient',
        safeIdentifier: 'SYN-1042',
      },
      {
        id: `participant-assistant-${id}`,
        workspaceId: id,
        canonicalName: 'Parley',
        role: 'care-team',
        safeIdentifier: 'AI ASSISTANT',
      },
    ],
  };
}

export function temporaryConversationWorkspace(): Workspace {
  const id = TEMPORARY_CONVERSATION_ID;
  return {
    id,
    name: 'Incognito',
    description: 'Not saved',
    color: '#64748b',
    kind: 'conversation',
    ephemeral: true,
    patientContext: {
      patientId: 'incognito-session',
      encounterId: 'incognito-session',
      patientParticipantId: 'incognito-participant',
      synthetic: true,
    },
    participants: [
      {
        id: 'incognito-participant',
        workspaceId: id,
        canonicalName: 'Incognito participant',
        nickname: 'Guest',
        role: 'patient',
      },
    ],
  };
}
