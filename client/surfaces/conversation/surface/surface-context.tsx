// What the thread's rows need from the surface, handed down once by context so that a row's props
// stay the few values that decide its drawing. Every action reads the latest board and controller
// state when it runs.
import { createContext, useContext } from 'react';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { AnswerOutcome, SurfaceDecision } from '../../../conversation/inquiry/answer.ts';
import type { Participant } from '../../../model/participant.ts';
import type { InquiryProgressStore } from '../model/inquiry-progress.ts';
import type { StreamingTextStore } from '../../../conversation/reply/types.ts';
import type { Inquiry } from '../../../model/inquiry.ts';
import type { ThreadSelection } from '../evidence-compare/selection.ts';

export interface SurfaceActions {
  conversationId: string;
  participants(): readonly Participant[];
  copyText(text: string): Promise<boolean>;
  saveToLibrary(object: ConversationObject, text: string): Promise<boolean>;
  /** False when the correction was refused; the editor then keeps its text. */
  editAndResend(turnId: string, text: string): Promise<boolean>;
  regenerate(turnId: string): void;
  moveToRecovery(object: ConversationObject): void;
  restore(deletionId: string): void;
  retry(turnId: string): void;
  answerInquiry(inquiryId: string, decision: SurfaceDecision): Promise<AnswerOutcome>;
  decideApproval(itemId: string, decision: 'approve' | 'cancel'): void;
  openEvidence(sourceId: string, locatorId?: string): void;
  /** Opens a thread item in spatial focus, or closes it when it is the one in focus. */
  toggleFocus(objectId: string): void;
  /** Opens the media reel on one of the conversation's media. */
  openReel(objectId: string): void;
  progress: InquiryProgressStore;
  streaming: StreamingTextStore;
  /** The inquiry an answer settled, looked up on the board. */
  inquiryById(inquiryId: string): Inquiry | null;
  /** Polite, once: the surface's one status line. */
  announce(text: string): void;
  focusComposer(): void;
  reducedMotion(): boolean;
  /** The items selected for the evidence comparison. */
  selection: ThreadSelection;
}

const SurfaceActionsContext = createContext<SurfaceActions | null>(null);

export const SurfaceActionsProvider = SurfaceActionsContext.Provider;

export function useSurfaceActions(): SurfaceActions {
  const actions = useContext(SurfaceActionsContext);
  if (actions === null) throw new Error('useSurfaceActions() was called outside the conversation surface');
  return actions;
}
