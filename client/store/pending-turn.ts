// Stand-in until client/conversation/turns/turn.ts (owned by the conversation model) lands; only the
// fields the store reads or writes itself.
export type TurnLifecycle = 'queued' | 'sending' | 'stored' | 'failed' | 'cancelled' | 'draft';
export type AuthorRole = 'patient' | 'assistant' | 'system';

export interface Generation {
  status: 'pending' | 'streaming' | 'complete' | 'failed' | 'refused' | 'stopped';
  reason?: string;
  startedAt: string;
  completedAt?: string;
}

export interface Block {
  id: string;
  type: string;
  [field: string]: unknown;
}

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
  servedModel?: Record<string, unknown>;
  usage?: Record<string, unknown>;
}
