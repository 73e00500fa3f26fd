// A conversation is a tree of turns; each turn holds ordered blocks and, for replies, the
// generation that produced it. These are the records the store keeps and every part shares.
import type { Inquiry, InquiryAnswer } from './inquiry.ts';
import type { MediaRef } from './media.ts';

export type CredentialSource = 'server-env' | 'caller-supplied' | 'local-config';

export const credentialSources: readonly CredentialSource[] = Object.freeze([
  'server-env',
  'caller-supplied',
  'local-config',
]);

/** At least one field is present: a usage with none is not kept at all. */
export interface Usage {
  inputTokens?: number;
  outputTokens?: number;
  costUsd?: number;
}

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
