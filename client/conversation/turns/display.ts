// What the thread shows is not what the store keeps: projecting and folding add these marks to an
// item, and they never reach storage.
import type { GenerationStatus } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';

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

/** An item as the thread shows it: the stored record plus the marks of projecting and folding. */
export interface ConversationDisplayItem extends VerevuruzItem {
  conversationProjection?: ConversationProjection;
  conversationMediaProjection?: boolean;
  conversationSendFault?: ConversationSendFault;
  conversationFaultSuppressed?: boolean;
  conversationShellSilent?: boolean;
}
