// The records the on-device store keeps and the operation set every store adapter offers. The
// persistent adapter (IndexedDB) and the memory adapters implement the same contract, so the rest of
// the client never knows which one serves a workspace.
import type { Turn, TurnLifecycle, Generation } from '../model/turn.ts';
import type { MediaRef } from '../model/media.ts';
import type { Workspace, VerevuruzItem } from '../model/workspace.ts';
import type { AuditEvent, ToolRun } from '../model/audit.ts';
import type { Participant } from '../model/participant.ts';
import type { ModelId } from '../model/catalogue-ids.ts';
import type { StorePolicy } from '../frame/edition.ts';

/** The database, and the broadcast channel that carries saved snapshots between windows. */
export const STORE_DATABASE_NAME = 'pocketparley-clinical-development';
export const STORE_DATABASE_VERSION = 3;

export const OBJECT_STORES = [
  'snapshots',
  'participants',
  'drafts',
  'audit',
  'outbox',
  'evidence',
  'tools',
  'skills',
  'library',
] as const;
export type ObjectStoreName = (typeof OBJECT_STORES)[number];

/** Object stores whose records carry their own `id`: every store but "snapshots" and "drafts". */
export const INLINE_KEY_STORES: readonly ObjectStoreName[] = OBJECT_STORES.filter(
  (name) => name !== 'snapshots' && name !== 'drafts',
);

export const LIVE_SNAPSHOT_KEY = 'active-board';
export const QUARANTINE_KEY_PREFIX = 'quarantine-';

export const LOAD_ATTEMPTS_KEY = 'pocketparley:snapshot-load-attempts';
export const QUARANTINE_THRESHOLD = 3;
export const SETTLE_DELAY_MS = 4000;

export const CRASH_QUARANTINE_REASON = '3 consecutive loads ended in a crash';
export const RESET_QUARANTINE_REASON = 'reset requested from the crash surface';

export const DEFAULT_GROUPING_MODE = 'status';

/** The whole visible workspace as one versioned record. */
export interface WorkspaceSnapshot {
  items: VerevuruzItem[];
  workspaces: Workspace[];
  activeWorkspaceId: string;
  groupingMode: string;
  version: number;
  /** Only on quarantined copies. */
  quarantinedAt?: string;
  quarantineReason?: string;
}

/** What callers hand to a save: the adapter decides the version. */
export type SnapshotInput = Omit<WorkspaceSnapshot, 'version'> & { version?: number };

/** The adapter names are the two store policies that have an adapter in the browser. */
export type StoreAdapterName = StorePolicy;

export type SaveStatus = 'initializing' | 'development' | 'memory' | 'error' | 'unreadable';

export interface SaveResult {
  ok: boolean;
  version: number;
}

/** An attachment waiting in the composer: a media reference, as the reply controller will send it. */
export type DraftAttachment = MediaRef;

export interface ComposerDraft {
  text: string;
  modelId: ModelId;
  attachments: DraftAttachment[];
  composerOccurrenceId: string;
  composerGeneration: number;
}

/** A draft as a caller hands it over; missing fields follow the save rule, the model is normalised. */
export type ComposerDraftInput = Partial<Omit<ComposerDraft, 'modelId'>> & { modelId?: string };

export interface AuditFilter {
  workspaceId?: string;
  since?: string;
  limit?: number;
}

export interface WorkspaceTurns {
  workspace: Workspace | null;
  turns: Turn[];
}

export interface NewConversationWorkspace {
  workspace: Workspace;
  draft: ComposerDraft;
}

/** A saved skill; the store keeps it whole and reads only these fields. */
export interface StoredSkill {
  id: string;
  createdAt: string;
  [field: string]: unknown;
}

/** A saved note of the library; the store keeps it whole and reads only these fields. */
export interface StoredLibraryEntry {
  id: string;
  savedAt: string;
  [field: string]: unknown;
}

export type SnapshotListener = (snapshot: WorkspaceSnapshot) => void;
export type Unsubscribe = () => void;

/** The operation set shared by the persistent and the memory adapters. */
export interface StoreAdapter {
  readonly adapter: StoreAdapterName;
  loadSnapshot(): Promise<WorkspaceSnapshot | null>;
  saveSnapshot(snapshot: SnapshotInput): Promise<SaveResult>;
  loadWorkspace(workspaceId: string): Promise<WorkspaceTurns>;
  readConversationUsage(workspaceId: string): Promise<Turn[]>;
  appendTurn(turn: Turn): Promise<void>;
  updateTurn(turn: Turn): Promise<void>;
  updateTurnLifecycle(turnId: string, lifecycle: TurnLifecycle): Promise<void>;
  updateTurnGeneration(turnId: string, generation: Generation): Promise<void>;
  recordAuditEvent(event: AuditEvent): Promise<void>;
  listAuditEvents(filter?: AuditFilter): Promise<AuditEvent[]>;
  updateParticipant(participant: Participant): Promise<void>;
  storeToolRun(run: ToolRun): Promise<void>;
  saveSkill(skill: StoredSkill): Promise<void>;
  listSkills(): Promise<StoredSkill[]>;
  saveLibraryEntry(entry: StoredLibraryEntry): Promise<void>;
  listLibraryEntries(): Promise<StoredLibraryEntry[]>;
  saveComposerDraft(workspaceId: string, draft: ComposerDraftInput): Promise<void>;
  loadComposerDraft(workspaceId: string): Promise<ComposerDraft>;
  saveDraft(workspaceId: string, text: string): Promise<void>;
  loadDraft(workspaceId: string): Promise<string>;
  createConversationWorkspace(name?: string | null, modelId?: string | null): Promise<NewConversationWorkspace>;
  subscribe(listener: SnapshotListener): Unsubscribe;
}

/** The memory adapter adds one operation: forget everything it holds. */
export interface MemoryStoreAdapter extends StoreAdapter {
  readonly adapter: 'memory-incognito';
  clearNow(): Promise<void>;
}

export function emptySnapshot(workspaceId: string): WorkspaceSnapshot {
  return { items: [], workspaces: [], activeWorkspaceId: workspaceId, groupingMode: DEFAULT_GROUPING_MODE, version: 0 };
}
