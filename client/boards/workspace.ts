// The board and item records, their vocabularies and the workspaces the client always keeps.
import type {
  AuthorRole,
  Block,
  ConversationProjection,
  ConversationSendFault,
  Generation,
  TurnLifecycle,
} from '../conversation/turns/turn.ts';
import {
  DEFAULT_CONVERSATION_ID,
  TEMPORARY_CONVERSATION_ID,
  isChatConversation,
  isTemporaryConversation,
} from '../conversation/turns/turn.ts';
import type { Approval, ToolRun } from '../privacy/audit.ts';
import type { Participant } from '../privacy/participants.ts';
import type { WidgetFields } from './widgets/widget-fields.ts';

export { isChatConversation, isTemporaryConversation };

export const PRODUCT_NAME = 'Halvera One';

// --- built-in workspace ids ----------------------------------------------------------------

export const LIBRARY_HOME_ID = 'ws-default';
export const VIDEO_LIBRARY_ID = 'ws-clipvane';
export const DELETED_SPACE_ID = 'ws-deleted';
export const SUPPORT_BOARD_ID = 'ws-support';
export { DEFAULT_CONVERSATION_ID, TEMPORARY_CONVERSATION_ID };

// --- records -------------------------------------------------------------------------------

export type WorkspaceKind = 'board' | 'conversation';

export type GroupingMode = 'status' | 'type' | 'date' | 'feeling';
export type ViewerMode = 'pemby' | 'dr';

export interface LibraryChrome {
  groupingMode: GroupingMode;
  labelOverrides: Record<string, string>;
  viewerMode: ViewerMode;
}

export interface PatientContext {
  patientId: string;
  encounterId: string;
  patientParticipantId: string;
  synthetic: boolean;
}

export interface Workspace {
  id: string;
  name: string;
  description?: string;
  color: string;
  kind?: WorkspaceKind;
  /** Only the temporary conversation; never persisted. */
  ephemeral?: boolean;
  library?: LibraryChrome;
  patientContext?: PatientContext;
  participants?: Participant[];
}

export type MediaType = 'image' | 'file' | 'link' | 'video';
export type MediaOrigin = 'local' | 'library';

export interface MediaRef {
  id: string;
  type: MediaType;
  url: string;
  name: string;
  detail: string;
  origin: MediaOrigin;
  resourceId?: string;
  generation?: number;
  previewUrl?: string;
  intrinsicWidth?: number;
  intrinsicHeight?: number;
  kind?: string;
  format?: string;
  rung?: number;
  facts?: { bytes?: number };
}

export type ItemType = 'text' | 'image' | 'video' | 'link' | 'file' | 'widget';
export type FeelingTag = 'mood' | 'energy' | 'focus' | 'meds' | 'sleep' | 'sensory' | 'win' | 'question';
export type ItemStatus = 'noted' | 'to-discuss' | 'tracking' | 'resolved';
export type ItemPriority = 'gentle' | 'notable' | 'pressing' | 'urgent';
export type Reaction = 'R' | 'DR';
export type ItemSource = 'manual' | 'support-link';
export type TemplateKind = 'note' | 'list' | 'link' | 'image' | 'quote';

export interface EvidenceLocator {
  id: string;
  page?: number;
  bbox?: { left: number; top: number; width: number; height: number };
}

export interface EvidenceSource {
  id: string;
  name?: string;
  lifecycle: string;
  mediaType: string;
  locators: EvidenceLocator[];
}

export interface VerevuruzItem extends WidgetFields {
  id: string;
  workspaceId: string;
  type: ItemType;
  name: string;
  title: string;
  content: string;
  description: string;
  tags?: FeelingTag[];
  status?: ItemStatus;
  priority?: ItemPriority;
  feeling?: number;
  source?: ItemSource;
  reportedBy?: string;
  notes?: string;
  assignedTo?: Reaction | null;
  createdAt: string;
  deletedAt?: string;
  previousWorkspaceId?: string;
  color?: string;
  zIndex?: number;
  colIndex?: number;
  width?: number;
  height?: number;
  stackParentId?: string;
  isIdle?: boolean;
  isTemplate?: boolean;
  templateKind?: TemplateKind | string;
  attachment?: MediaRef;
  videoId?: string;
  videoTitle?: string;
  channel?: string;
  views?: string;
  publishedAt?: string;
  duration?: string;
  url?: string;
  linkTitle?: string;
  linkSiteName?: string;
  linkImage?: string;
  evidenceSource?: EvidenceSource;
  toolRun?: ToolRun;
  approval?: Approval;
  // Turn fields of a conversation item, written together with the turn record.
  turnId?: string;
  sequence?: number;
  lifecycle?: TurnLifecycle;
  actorId?: string;
  authorRole?: AuthorRole;
  parentTurnId?: string | null;
  generation?: Generation;
  requestedModelId?: string;
  blocks?: Block[];
  editedAt?: string;
  // Display-only; added while projecting and folding, never stored.
  conversationProjection?: ConversationProjection;
  conversationMediaProjection?: boolean;
  conversationSendFault?: ConversationSendFault;
  conversationFaultSuppressed?: boolean;
  conversationShellSilent?: boolean;
}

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

/** The item's media in block order, else its single attachment; the first is the lead media. */
export function itemMedia(item: Pick<VerevuruzItem, 'blocks' | 'attachment'>): MediaRef[] {
  const fromBlocks: MediaRef[] = [];
  for (const block of item.blocks ?? []) if (block.type === 'media') fromBlocks.push(block.media);
  if (fromBlocks.length > 0) return fromBlocks;
  return item.attachment ? [item.attachment] : [];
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
