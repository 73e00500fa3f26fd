// Stand-in until client/privacy/participants.ts (owner: privacy) lands; replace with its import.
export type ParticipantRole = 'patient' | 'clinician' | 'care-team';

export interface Participant {
  id: string;
  workspaceId: string;
  canonicalName: string;
  nickname?: string;
  role: ParticipantRole;
  safeIdentifier?: string;
}
