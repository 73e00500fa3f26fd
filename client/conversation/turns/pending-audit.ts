// Stand-in until client/privacy/audit.ts (owner: privacy) lands; replace with its import.
export interface ToolRun {
  id: string;
  workspaceId: string;
  toolId: string;
  status: 'approval-required' | 'running' | 'complete' | 'cancelled';
  purpose: string;
  sanitizedArguments: Record<string, unknown>;
  argumentHash: string;
  resultSummary?: string;
  approvalId?: string;
}

export interface Approval {
  id: string;
  toolRunId: string;
  actionHash: string;
  targetLabel: string;
  reversible: boolean;
  expiresAt: string;
  state: 'pending' | 'approved' | 'cancelled' | 'expired' | 'invalidated';
}

export interface AuditEvent {
  id: string;
  workspaceId: string;
  actorId: string;
  action: string;
  targetId: string;
  timestamp: string;
  details?: Record<string, unknown>;
}
