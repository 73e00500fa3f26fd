// What the reply controller borrows from the page: the board, the store of each conversation, the
// chat client, the clock and ids, display frames and the word segmenter. Each is small, so a test
// hands in real memory parts and the page hands in its own.
import type { PersonRecogniser } from '../../privacy/deidentify/types.ts';
import type { ChatStreamClient } from '../stream/stream.ts';
import type { ChatEndpoint } from '../stream/types.ts';
import type { EditionProfile, ExperienceMode } from '../../frame/edition.ts';
import type { UserTurnIdSource } from '../../model/ids.ts';
import type { VerevuruzItem, Workspace } from '../../model/workspace.ts';
import type { AuditTrail, Outbox, ToolRunStore } from '../../privacy/audit.ts';
import type { FrameScheduler, WordSegmenter } from './partial-render.ts';
import type { PersonaSource } from './persona.ts';
import type { ItemPatch } from './turn-records.ts';
import type { SkillStore } from '../templates/flow.ts';
import type { SavedSkillCaches } from '../templates/skill-cache.ts';

/** The in-memory workspace state as the controller reads and writes it. */
export interface ReplyBoard {
  items(): readonly VerevuruzItem[];
  workspace(workspaceId: string): Workspace | null;
  /** The temporary conversation, by id or by the mark on its record: its store keeps nothing. */
  isTemporary(workspaceId: string): boolean;
  addItem(item: VerevuruzItem): void;
  patchItem(itemId: string, patch: ItemPatch): void;
  /** What another window wrote: shown, not saved back (that window saves it). */
  applyRemoteItem?(itemId: string, patch: ItemPatch): void;
  /**
   * Keeps this window's copy of the items against boards saved in other windows until the
   * returned release, and until this window has saved them since.
   */
  holdItems?(itemIds: readonly string[]): () => void;
}

/** The store operations a reply relies on, for the store that serves one conversation. */
export type ReplyStore = Pick<
  Outbox,
  'appendTurn' | 'updateTurn' | 'updateTurnLifecycle' | 'updateTurnGeneration' | 'loadWorkspace'
> &
  Pick<AuditTrail, 'recordAuditEvent'> &
  ToolRunStore &
  SkillStore;

/** The temporary conversation's reply epoch (the temporary session of the store provides it). */
export interface TemporaryReplies {
  epoch(): number;
  isCurrent(epoch: number): boolean;
  /** A running temporary reply and how to cancel it, until the returned dispose. */
  trackReply(turnId: string, cancel: () => void): () => void;
}

/**
 * Which replies some window of the origin is running: the one running a reply says so until it
 * has ended, and another window can wait for it to let go (it finished, or it closed or crashed).
 */
export interface ReplyLiveness {
  /** This window runs the reply until the returned release; calling it twice changes nothing. */
  hold(turnId: string): () => void;
  /**
   * Runs `settle` once no window runs the reply: at once when none does, else when the one that
   * does lets go. Returns a cancel for a wait not yet over.
   */
  whenUnheld(turnId: string, settle: () => Promise<void>): () => void;
}

export interface ReplyLog {
  warn(message: string): void;
  error(message: string, failure: unknown): void;
}

export interface ReplyControllerDeps {
  board: ReplyBoard;
  storeFor(conversationId: string): ReplyStore;
  chat: Pick<ChatStreamClient, 'collectChatReply'>;
  endpoint: ChatEndpoint;
  /** The active experience mode, sent to the chat service and deciding redaction. */
  experience(): ExperienceMode | null;
  profile: EditionProfile;
  personas: PersonaSource;
  /** The on-device person finder; until it has loaded, cue words stand for it. */
  recogniser?: PersonRecogniser | null;
  now(): number;
  userTurnIds: UserTurnIdSource;
  randomUUID(): string;
  frames: FrameScheduler;
  segmenter: WordSegmenter | null;
  temporary: TemporaryReplies;
  log: ReplyLog;
  /** The saved-skills cache of each store; without one the controller keeps its own. */
  skills?: SavedSkillCaches;
  /**
   * Replies running in other windows of the origin; without it every reply this window is not
   * running counts as one a quit or a crash left unfinished.
   */
  liveness?: ReplyLiveness | null;
  /** In [0, 1), like Math.random: the random characters of a locally written turn's id. */
  random?(): number;
}

export const consoleReplyLog: ReplyLog = {
  warn: (message) => console.warn(message),
  error: (message, failure) => console.error(message, failure),
};
