// Keeping an edit of a conversation's people: the workspace record (a saved change of the board,
// read by every later prompt), each new or changed record in the store, and the audit trail.
import type { Participant } from '../../../model/participant.ts';
import { nicknameEvent, participantsChangedEvent, recordWithoutWaiting, type AuditTrail } from '../../../privacy/audit.ts';
import { peopleEdit, type PeopleEdit } from './people.ts';

export interface SavePeopleDeps {
  setParticipants(workspaceId: string, participants: readonly Participant[]): void;
  store: Pick<AuditTrail, 'recordAuditEvent'> & { updateParticipant(participant: Participant): Promise<void> };
  now(): number;
  randomUUID(): string;
}

/** Keeps the people; returns what changed, or null when nothing did (and nothing is recorded). */
export function savePeople(
  deps: SavePeopleDeps,
  workspaceId: string,
  before: readonly Participant[],
  after: readonly Participant[],
): PeopleEdit | null {
  const edit = peopleEdit(before, after);
  if (!edit) return null;
  deps.setParticipants(workspaceId, after);
  for (const participant of edit.written) void deps.store.updateParticipant(participant).catch(() => undefined);
  const now = deps.now();
  recordWithoutWaiting(deps.store, participantsChangedEvent({ workspaceId, now, uuid: deps.randomUUID(), changes: edit.changes }));
  for (const change of edit.nicknames) {
    recordWithoutWaiting(deps.store, nicknameEvent({ workspaceId, now, uuid: deps.randomUUID(), ...change }));
  }
  return edit;
}
