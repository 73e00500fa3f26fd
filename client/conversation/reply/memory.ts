// What the controller keeps in memory per conversation and per reply: the last turn and sequence
// counter of each conversation, the replies running and the turns stopped before their request.
import type { VerevuruzItem } from '../../model/workspace.ts';
import {
  countsTowardSequence,
  createTurnSequencer,
  orderTurns,
  type LastTurnByConversation,
  type TurnSequencer,
} from '../turns/ordering.ts';

export type ReplyPhase = 'pending' | 'streaming';

export interface RunningReply {
  turnId: string;
  conversationId: string;
  userTurnId: string;
  phase: ReplyPhase;
  /** From just before the request until the reply is finished. */
  abort: AbortController | null;
  done: Promise<void>;
}

export interface ConversationMemory {
  readonly lastTurn: LastTurnByConversation;
  readonly sequencer: TurnSequencer;
  forget(conversationId: string): void;
  /**
   * Seeds the last turn from the conversation's items when nothing set it in this page life yet,
   * so the first message after a start follows the thread instead of opening a new one.
   */
  seedFromItems(conversationId: string, conversationItems: readonly VerevuruzItem[]): void;
}

export function createConversationMemory(): ConversationMemory {
  const lastTurns = new Map<string, string>();
  // One sequencer per conversation, so that forgetting one conversation resets only its counter.
  const sequencers = new Map<string, TurnSequencer>();
  const sequencerOf = (conversationId: string): TurnSequencer => {
    let sequencer = sequencers.get(conversationId);
    if (!sequencer) {
      sequencer = createTurnSequencer();
      sequencers.set(conversationId, sequencer);
    }
    return sequencer;
  };

  return {
    lastTurn: {
      get: (conversationId) => lastTurns.get(conversationId) ?? null,
      set: (conversationId, turnId) => void lastTurns.set(conversationId, turnId),
    },
    sequencer: {
      nextUserSequence: (conversationId, items) => sequencerOf(conversationId).nextUserSequence(conversationId, items),
      nextAssistantSequence: (conversationId, items, parentSequence) =>
        sequencerOf(conversationId).nextAssistantSequence(conversationId, items, parentSequence),
      counter: (conversationId) => sequencers.get(conversationId)?.counter(conversationId) ?? null,
    },
    forget(conversationId) {
      lastTurns.delete(conversationId);
      sequencers.delete(conversationId);
    },
    seedFromItems(conversationId, conversationItems) {
      if (lastTurns.has(conversationId)) return;
      // A turn that is its own parent was written by the client (a template offer); the next
      // message follows the turn before it, after a restart as before one.
      const turns = orderTurns(
        conversationItems.filter((item) => countsTowardSequence(item) && typeof item.turnId === 'string' && item.parentTurnId !== item.turnId),
      );
      const last = turns[turns.length - 1];
      if (last?.turnId) lastTurns.set(conversationId, last.turnId);
    },
  };
}
