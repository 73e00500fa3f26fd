// Controls whose action would be refused are shown disabled, with the reason as their title, so a
// press never silently does nothing.

export const REPLY_RUNNING_REASON = 'Wait until the current reply has finished';
export const REPLY_OWN_REASON = 'This reply is still being written';

export interface TurnActionState {
  /** Any reply in any conversation is being generated. */
  anyReplyActive: boolean;
  /** The card's own generation is pending or streaming. */
  ownReplyRunning: boolean;
}

/** Null when the action may run; otherwise why not. */
export function turnActionRefusal(state: TurnActionState): string | null {
  if (state.ownReplyRunning) return REPLY_OWN_REASON;
  if (state.anyReplyActive) return REPLY_RUNNING_REASON;
  return null;
}

/** Inquiry answers wait for the reply to complete and for no reply to be running anywhere. */
export function inquiryRefusal(state: { replyComplete: boolean; anyReplyActive: boolean }): string | null {
  if (!state.replyComplete) return REPLY_OWN_REASON;
  if (state.anyReplyActive) return REPLY_RUNNING_REASON;
  return null;
}
