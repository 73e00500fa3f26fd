// A person a patient workspace is about or with. Their names never leave the device in clear.

export type ParticipantRole = 'patient' | 'clinician' | 'care-team';

export interface Participant {
  /** Unique within the workspace. */
  id: string;
  workspaceId: string;
  canonicalName: string;
  nickname?: string;
  role: ParticipantRole;
  /** Stands in for the name in outgoing text, verbatim. */
  safeIdentifier?: string;
}
