// What the conversation surface calls and reads of the reply controller. The controller owns the
// replies in flight; the surface decides where the buttons sit, this decides what they do.
import type { MediaRef } from '../../model/media.ts';
import type { Block } from '../../model/turn.ts';
import type { Turn } from '../../model/turn.ts';

/** The partial render of one streaming reply: what the thread shows before the final write. */
export interface StreamingRender {
  turnId: string;
  /** The parser's visible text up to the held-back cut. */
  content: string;
  blocks: Block[];
}

/**
 * Streaming text lives apart from the board: a delta changes one entry here, so one thread row
 * re-renders and the board (and its save) is untouched until the final render.
 */
export interface StreamingTextStore {
  get(turnId: string): StreamingRender | null;
  /** Listeners of one turn only; returns its own dispose. */
  subscribe(turnId: string, listener: () => void): () => void;
}

export interface SendOptions {
  attachments?: readonly MediaRef[];
  modelId?: string;
  /** The composer was dragged up to send: a send with nothing in it still counts. */
  dragged?: boolean;
}

/** Why an operation did nothing; the surface turns it into a disabled control's title. */
export type RefusalReason = 'reply-active' | 'not-found' | 'empty' | 'busy' | null;

export interface ReplyControllerState {
  /** Assistant turn ids whose request is running (pending or streaming). */
  activeReplyIds: readonly string[];
  /** User turn ids stopped before their reply was requested. */
  cancelledTurnIds: readonly string[];
}

export interface ReplyController {
  sendMessage(conversationId: string, text: string, options?: SendOptions): Promise<void>;
  /** Stops the current conversation's reply (or the message being placed). */
  stopReply(conversationId: string): void;
  retryMessage(conversationId: string, turnId: string): Promise<void>;
  editAndResend(conversationId: string, turnId: string, text: string): Promise<void>;
  regenerateReply(conversationId: string, turnId: string): Promise<void>;
  requestAssistantReply(userTurn: Turn, modelId: string, saved?: Promise<unknown>): Promise<void>;

  isAnyReplyActive(): boolean;
  isReplyActiveIn(conversationId: string): boolean;
  /** The conversation's model (normalised), as the composer shows and a send uses. */
  modelOf(conversationId: string): string;
  setModel(conversationId: string, modelId: string): void;

  readonly streaming: StreamingTextStore;
  getSnapshot(): ReplyControllerState;
  subscribe(listener: () => void): () => void;
  dispose(): void;
}
