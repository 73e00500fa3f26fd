// Stand-in until client/privacy/audit.ts and client/privacy/participants.ts (owned by the privacy
// subsystem) land; only the fields the store reads itself.
export interface AuditEvent {
  id: string;
  workspaceId: string;
  actorId: string;
  action: string;
  targetId: string;
  timestamp: string;
  details?: Record<string, unknown>;
}

export interface ToolRun {
  id: string;
  status: string;
  argumentHash: string;
  [field: string]: unknown;
}

export interface Participant {
  id: string;
  workspaceId: string;
  canonicalName: string;
  nickname?: string;
  role: string;
  safeIdentifier?: string;
}
