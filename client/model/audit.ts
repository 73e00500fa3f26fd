// The audit trail's records: who did what to which object and when, and the tool runs and
// approvals it speaks about.

export type AuditAction =
  | 'assistant-turn-served'
  | 'assistant-turn-stopped'
  | 'inquiry-answered'
  | 'inquiry-dismissed'
  | 'message-retried'
  | 'turn-edited'
  | 'turn-superseded'
  | 'conversation-object-deleted'
  | 'conversation-object-restored'
  | 'approval-decided'
  | 'evidence-opened'
  | 'nickname-set'
  | 'nickname-cleared'
  | 'participants-changed';

export interface AuditEvent {
  id: string;
  workspaceId: string;
  actorId: string;
  /** One of `AuditAction`; kept open so that events read back from storage stay readable. */
  action: AuditAction | (string & {});
  targetId: string;
  timestamp: string;
  details?: Record<string, unknown>;
}

export type ToolRunStatus = 'approval-required' | 'running' | 'complete' | 'cancelled';

export interface ToolRun {
  id: string;
  workspaceId: string;
  toolId: string;
  status: ToolRunStatus;
  /** A sentence shown to the user. */
  purpose: string;
  sanitizedArguments: Record<string, unknown>;
  /** A fingerprint of the exact arguments. */
  argumentHash: string;
  resultSummary?: string;
  approvalId?: string;
}

export type ApprovalState = 'pending' | 'approved' | 'cancelled' | 'expired' | 'invalidated';

export interface Approval {
  id: string;
  toolRunId: string;
  /** The fingerprint of the arguments the approval was granted for. */
  actionHash: string;
  targetLabel: string;
  reversible: boolean;
  expiresAt: string;
  state: ApprovalState;
}
