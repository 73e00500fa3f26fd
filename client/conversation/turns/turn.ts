// The records every part of the conversation engine shares, and the id forms they are made with.
import type { MediaRef } from '../../boards/workspace.ts';
import type { Inquiry, InquiryAnswer } from '../inquiry/types.ts';
import type { CredentialSource, Usage } from '../stream/types.ts';

export type AuthorRole = 'patient' | 'assistant' | 'system';

export type TurnLifecycle = 'queued' | 'sending' | 'stored' | 'failed' | 'cancelled' | 'draft';

export type GenerationStatus = 'pending' | 'streaming' | 'complete' | 'failed' | 'refused' | 'stopped';

export interface Generation {
  status: GenerationStatus;
  reason?: string;
  startedAt: string;
  completedAt?: string;
}

export interface ServedModelRecord {
  /** The catalogue id the user asked for. */
  modelId: string;
  servedModel: string;
  provider: string;
  requestId?: string;
  credentialSource?: CredentialSource;
  receivedAt: string;
}

export interface TextBlock {
  id: string;
  type: 'text';
  text: string;
}

export interface MentionBlock {
  id: string;
  type: 'mention';
  participantId: string;
}

export interface MediaBlock {
  id: string;
  type: 'media';
  media: MediaRef;
}

export interface EvidenceBlock {
  id: string;
  type: 'evidence';
  evidenceSourceId: string;
  locatorId?: string;
}

export interface InquiryBlock {
  id: string;
  type: 'inquiry';
  inquiry: Inquiry;
}

export interface InquiryAnswerBlock {
  id: string;
  type: 'inquiry-answer';
  answer: InquiryAnswer;
}

export interface TombstoneBlock {
  id: string;
  type: 'tombstone';
  deletionId: string;
  nativeItemId: string;
  originalBlocks: Block[];
  originalLabel: string;
  deletedAt: string;
  deletedBy: string;
  recoverable: true;
}

export type Block =
  | TextBlock
  | MentionBlock
  | MediaBlock
  | EvidenceBlock
  | InquiryBlock
  | InquiryAnswerBlock
  | TombstoneBlock;

export type BlockType = Block['type'];

export interface Turn {
  id: string;
  workspaceId: string;
  authorId: string;
  authorRole: AuthorRole;
  parentTurnId: string | null;
  sequence: number;
  lifecycle: TurnLifecycle;
  generation?: Generation;
  createdAt: string;
  editedAt?: string;
  requestedModelId?: string;
  blocks: Block[];
  servedModel?: ServedModelRecord;
  usage?: Usage;
}

export type ProjectionKind = 'media' | 'tombstone' | 'spoken' | 'empty' | 'tool';

/** Display-only: which part of its owning turn a shown object is. Never stored with the turn. */
export interface ConversationProjection {
  kind: ProjectionKind;
  parentTurnId: string;
  blockIds: string[];
}

/** Display-only: a failed reply folded onto the message it answered. */
export interface ConversationSendFault {
  status: GenerationStatus;
  reason?: string;
  retryTurnId: string;
}

/** The author the local user's turns carry when the conversation has no patient participant. */
export const LOCAL_DEVELOPMENT_USER = 'local-development-user';

export const ASSISTANT_AUTHOR_ID = 'assistant';
export const UNKNOWN_AUTHOR_ID = 'unknown';

// --- conversation identity ---------------------------------------------------------------

export const DEFAULT_CONVERSATION_ID = 'ws-pocketparley';
export const TEMPORARY_CONVERSATION_ID = 'chat-incognito';
const TEMPORARY_CONVERSATION_IDS: ReadonlySet<string> = new Set(['chat-incognito', 'incognito', 'incognito-temp']);

export function isTemporaryConversation(workspaceId: string): boolean {
  return TEMPORARY_CONVERSATION_IDS.has(workspaceId);
}

export function isChatConversation(workspaceId: string): boolean {
  return (
    workspaceId === DEFAULT_CONVERSATION_ID ||
    isTemporaryConversation(workspaceId) ||
    workspaceId.startsWith('chat-')
  );
}

// --- id forms ----------------------------------------------------------------------------
// Times are milliseconds since the epoch, passed in so that callers (and tests) own the clock.

export function base36Time(now: number): string {
  return Math.floor(now).toString(36);
}

export function decimalTime(now: number): string {
  return String(Math.floor(now));
}

/**
 * User turn ids carry a counter that lives as long as the page, so two turns in the same
 * millisecond still differ. One source per client; tests make their own.
 */
export interface UserTurnIdSource {
  next(now: number): string;
}

export function createUserTurnIdSource(start = 0): UserTurnIdSource {
  let counter = start;
  return {
    next(now) {
      const id = `turn-local-${base36Time(now)}-${counter}`;
      counter += 1;
      return id;
    },
  };
}

export const assistantTurnId = (now: number): string => `turn-assistant-${base36Time(now)}`;
export const firstTextBlockId = (turnId: string): string => `${turnId}-text-0`;
export const inquiryAnswerTurnId = (now: number): string => `turn-inquiry-answer-${base36Time(now)}`;
export const inquiryAnswerBlockId = (turnId: string): string => `${turnId}-answer-0`;

/** `random` returns numbers in [0, 1), like Math.random. */
export function localAssistantTurnId(now: number, random: () => number): string {
  let suffix = '';
  for (let i = 0; i < 4; i += 1) suffix += Math.min(35, Math.floor(random() * 36)).toString(36);
  return `turn-${base36Time(now)}-${suffix}`;
}

export const segmentBlockId = (turnId: string, index: number): string => `${turnId}-seg-${index}`;
export const inquiryBlockId = (turnId: string, ordinal: number): string => `${turnId}-inq-${ordinal}`;
export const composerMediaBlockId = (turnId: string, attachmentId: string): string =>
  `${turnId}-media-${attachmentId}`;
export const itemTextBlockId = (itemId: string): string => `${itemId}-text-0`;
export const deletionId = (turnId: string, now: number): string => `deletion-${turnId}-${decimalTime(now)}`;
export const supersessionId = (turnId: string, now: number): string =>
  `superseded-${turnId}-${decimalTime(now)}`;
export const tombstoneBlockId = (deletionOrSupersessionId: string): string => `tombstone-${deletionOrSupersessionId}`;
export const projectedMediaId = (itemId: string, blockId: string): string => `${itemId}::media::${blockId}`;
export const projectedToolId = (itemId: string, toolRunId: string): string => `${itemId}::tool::${toolRunId}`;
export const legacyAttachmentBlockId = (itemId: string, attachmentId: string): string =>
  `${itemId}-legacy-${attachmentId}`;
export const chatRequestId = (now: number): string => `req-${base36Time(now)}`;

export function isoTime(now: number): string {
  return new Date(now).toISOString();
}
