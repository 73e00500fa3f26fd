// What the conversation surface calls and reads of the reply controller. The controller owns the
// replies in flight; the surface decides where the buttons sit, this decides what they do.
import type { MediaRef } from '../../model/media.ts';
import type { Block } from '../../model/turn.ts';
import type { Turn } from '../../model/turn.ts';
import type { AnswerOutcome, SurfaceDecision } from '../inquiry/answer.ts';
import type { RedactionEntry, UnregisteredPerson } from '../../privacy/deidentify.ts';
import type { TemplateOffer } from '../templates/flow.ts';
import type { LocalTurn } from '../templates/local-turn.ts';
import type { SavedSkillCache } from '../templates/skill-cache.ts';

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
  /** A single attachment, as older composers hand it over; `attachments` wins when both are given. */
  attachment?: MediaRef;
  modelId?: string;
  /** The composer was dragged up to send: a send with nothing in it still counts. */
  dragged?: boolean;
  /**
   * Finds that are no participant's name which the clinician chose, on reviewing this message, to
   * send as written: they stay in clear in this message of this request only.
   */
  keepInClear?: readonly string[];
}

/** A message as it would leave the device if sent now. */
export interface MessagePreview {
  /** The newest message of the request, de-identified, exactly as it would be sent. */
  content: string;
  /** The request's redaction list: what each placeholder stands for. */
  redactions: readonly RedactionEntry[];
  /** People replaced who are no participant, for the clinician to register. */
  unregisteredPeople: readonly UnregisteredPerson[];
}

/**
 * Why an operation did nothing; null when it acted. The surface turns a reason into a disabled
 * control's title.
 * - "reply-active": a reply is running somewhere (edit, regenerate, "Try again", inquiry answers)
 * - "not-found": no such turn in the conversation, or not one the operation applies to
 * - "empty": nothing to send, or an edit that changes nothing
 * - "busy": an attachment is being prepared or a switch is animating
 * - "queued": the message waits until the one being placed on screen has settled
 */
export type RefusalReason = 'reply-active' | 'not-found' | 'empty' | 'busy' | 'queued' | null;

export interface ReplyControllerState {
  /** Assistant turn ids whose reply is running (pending or streaming). */
  activeReplyIds: readonly string[];
  /** Conversations with a running reply. */
  activeConversationIds: readonly string[];
  /** User turn ids stopped before their reply was requested. */
  cancelledTurnIds: readonly string[];
  /** Messages waiting for the one being placed on screen, per conversation. */
  pendingSendCounts: Readonly<Record<string, number>>;
  /** The model each conversation was given, normalised (see `modelOf` for the fallback). */
  models: Readonly<Record<string, string>>;
}

/**
 * What the controller needs to know of, and ask of, the conversation surface: the placement of a
 * sent message, the composer and the scroll following. Attached by the surface while it is
 * mounted; without it the controller acts as if nothing were being placed.
 */
export interface ReplySurfaceHooks {
  /** An attachment is still being prepared, or a switch between conversations is animating. */
  isComposerBusy?(conversationId: string): boolean;
  /** The user turn whose message is being placed on screen in this conversation, if any. */
  placingTurnId?(conversationId: string): string | null;
  /** The first user turn being promoted into the thread, if any. */
  promotingTurnId?(conversationId: string): string | null;
  /** Empties the composer text and the conversation's composer attachments. */
  clearComposer?(conversationId: string): void;
  /** Scroll following the newest turn on or off. */
  followNewest?(conversationId: string, follow: boolean): void;
  /**
   * A stop pressed during the placement of this turn: end the placement animation and, unless
   * motion is reduced, spring the composer back (stiffness 90, damping 20, mass 1.1).
   */
  endPlacement?(conversationId: string, turnId: string): void;
}

export interface ReplyController {
  sendMessage(conversationId: string, text: string, options?: SendOptions): Promise<RefusalReason>;
  /**
   * What sending this text now would send of it, assembled as the reply would be (history,
   * persona, participants, experience); null when there is nothing to send. Changes nothing.
   */
  previewMessage(conversationId: string, text: string, options?: SendOptions): Promise<MessagePreview | null>;
  /** Stops the conversation's newest running reply (or the message being placed). */
  stopReply(conversationId: string): void;
  /**
   * With a failed, refused or stopped reply's id ("Try again"): records the retry and requests a
   * new reply to the same message, saving that message again first when its save had failed;
   * refused while any reply runs. With any other turn's id ("Not saved"): queues its save again.
   */
  retryMessage(conversationId: string, turnId: string): Promise<RefusalReason>;
  editAndResend(conversationId: string, turnId: string, text: string): Promise<RefusalReason>;
  regenerateReply(conversationId: string, turnId: string): Promise<RefusalReason>;
  /** Resolves when the reply has ended, however it ended. */
  requestAssistantReply(userTurn: Turn, modelId: string, saved?: Promise<unknown>): Promise<void>;
  /** The inquiry answer surface's one entry point; refused while any reply runs. */
  answerInquiry(inquiryId: string, decision: SurfaceDecision): Promise<AnswerOutcome>;
  /**
   * "Make into template": writes the question set that turns the conversation into a skill; the
   * skill is saved when the set is answered.
   */
  makeTemplateOffer(conversationId: string): TemplateOffer;
  /** Adds a completed assistant turn whose text the client wrote; the next message still follows the previous turn. */
  writeLocalAssistantTurn(conversationId: string, text: string): LocalTurn;
  /** The skills saved in this run through the store that serves the conversation, newest first. */
  savedSkillsFor(conversationId: string): SavedSkillCache;

  /** The placement of a sent message has settled: the first message queued behind it is sent. */
  placementSettled(conversationId: string): void;
  /**
   * A conversation is shown: its last turn is known from its items, and a reply a quit or crash
   * left pending or streaming is settled as stopped (one another window runs, once that window
   * lets go of it). Every operation does this on first use too.
   */
  openConversation(conversationId: string): void;
  /**
   * Another window's board arrived: unfinished replies it brings into the conversations opened
   * here are settled like those found on opening, where other windows' replies can be told apart.
   */
  reviewUnfinished(): void;
  /** Forgets the conversation's last turn and sequence counter (the temporary one's reset). */
  forgetConversation(conversationId: string): void;
  attachSurface(hooks: ReplySurfaceHooks): () => void;

  isAnyReplyActive(): boolean;
  isReplyActiveIn(conversationId: string): boolean;
  /** The conversation's model (normalised), as the composer shows and a send uses. */
  modelOf(conversationId: string): string;
  setModel(conversationId: string, modelId: string): void;

  readonly streaming: StreamingTextStore;
  getSnapshot(): ReplyControllerState;
  subscribe(listener: () => void): () => void;
  /** Resolves once no reply is running. */
  whenIdle(): Promise<void>;
  /** Cancels every running reply (each ends as stopped) and every pending frame. */
  dispose(): void;
}
