// The people a patient workspace is about and with. Their names never leave the device in clear,
// the composer mentions them by reference, and the patient among them is who the local user is.
import type { EvidenceLocator, EvidenceSource, PatientContext } from '../boards/workspace.ts';

export type { EvidenceLocator, EvidenceSource, PatientContext };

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
