// The people of a conversation as the clinician edits them: the rows of the editor, what is wrong
// with them before they are kept, and what an edit changed. Framework-free.
import type { Participant, ParticipantRole } from '../../../model/participant.ts';
import type { ParticipantChanges } from '../../../privacy/audit.ts';
import { nameIsOrdinaryWord } from '../../../privacy/deidentify.ts';
import { normaliseLabel } from '../../../privacy/participants.ts';

export const peopleTexts = Object.freeze({
  startTitle: 'Who is this conversation about?',
  startLead: 'Names you enter here are replaced on this computer before anything is sent.',
  editTitle: 'People in this conversation',
  skip: 'Skip',
  save: 'Save',
  cancel: 'Cancel',
  addPerson: 'Add a person',
  patient: 'Patient',
  name: 'Name',
  nickname: 'Nickname',
  safeIdentifier: 'Safe identifier',
  safeIdentifierHint: 'Sent in place of the name, as written',
  role: 'Role',
  remove: 'Remove',
});

/** The name a new conversation's patient has until the clinician gives one. */
export const UNNAMED_PATIENT = 'New synthetic patient';

export const roleLabels: Readonly<Record<ParticipantRole, string>> = {
  patient: 'Patient',
  clinician: 'Clinician',
  'care-team': 'Care team',
};

export interface PersonRow {
  id: string;
  role: ParticipantRole;
  canonicalName: string;
  nickname: string;
  safeIdentifier: string;
}

export type PersonField = 'canonicalName' | 'nickname' | 'safeIdentifier';

export interface FieldNote {
  rowId: string;
  field: PersonField;
  text: string;
}

export interface PeopleCheck {
  /** Any of these stops the save. */
  errors: FieldNote[];
  /** Shown under the field; the save goes ahead. */
  warnings: FieldNote[];
}

const rowOf = (participant: Participant): PersonRow => ({
  id: participant.id,
  role: participant.role,
  canonicalName: participant.canonicalName,
  nickname: participant.nickname ?? '',
  safeIdentifier: participant.safeIdentifier ?? '',
});

/** The editor's rows: the patient first (one is made when there is none), the others in registry order. */
export function rowsOf(participants: readonly Participant[], newPatientId: string): PersonRow[] {
  const rows = participants.map(rowOf);
  const patientAt = rows.findIndex((row) => row.role === 'patient');
  if (patientAt < 0) return [{ id: newPatientId, role: 'patient', canonicalName: '', nickname: '', safeIdentifier: '' }, ...rows];
  const [patient] = rows.splice(patientAt, 1);
  return [patient!, ...rows];
}

/** The start prompt's rows: the unnamed patient's name is left for the clinician to write. */
export function startRowsOf(participants: readonly Participant[], newPatientId: string): PersonRow[] {
  return rowsOf(participants, newPatientId).map((row) =>
    row.role === 'patient' && row.canonicalName === UNNAMED_PATIENT ? { ...row, canonicalName: '' } : row,
  );
}

const isBlank = (row: PersonRow) => row.canonicalName.trim() === '' && row.nickname.trim() === '' && row.safeIdentifier.trim() === '';

/** A row left wholly empty is no person; the patient's row is always kept. */
const keptRows = (rows: readonly PersonRow[]) => rows.filter((row) => row.role === 'patient' || !isBlank(row));

const nameWords = (text: string): string[] =>
  text
    .split(/[\s,.;:'’()-]+/u)
    .map((word) => normaliseLabel(word))
    // Titles and initials ("Dr", "J") are too short to give anyone away.
    .filter((word) => word.length >= 3);

const PLACEHOLDER_FORM = /^\[[A-Z]+_\d+\]$/u;

export function checkPeople(rows: readonly PersonRow[]): PeopleCheck {
  const errors: FieldNote[] = [];
  const warnings: FieldNote[] = [];
  const kept = keptRows(rows);
  const names = new Set(kept.flatMap((row) => [...nameWords(row.canonicalName), ...nameWords(row.nickname)]));
  const identifiers = new Map<string, string>();
  for (const row of kept) {
    if (row.canonicalName.trim() === '') errors.push({ rowId: row.id, field: 'canonicalName', text: 'Enter a name.' });
    const nickname = row.nickname.trim();
    if (nickname !== '' && nameIsOrdinaryWord(nickname)) {
      warnings.push({
        rowId: row.id,
        field: 'nickname',
        text: `“${nickname}” is also an everyday word: it is replaced only where it is written as a name, with a capital letter.`,
      });
    }
    const safe = row.safeIdentifier.trim();
    if (safe === '') continue;
    // The safe identifier is sent as written, so a name inside it would leave the device.
    if (nameWords(safe).some((word) => names.has(word))) {
      errors.push({ rowId: row.id, field: 'safeIdentifier', text: 'A safe identifier is sent as written, so it must not contain a name.' });
    } else if (PLACEHOLDER_FORM.test(safe)) {
      errors.push({ rowId: row.id, field: 'safeIdentifier', text: 'This is the form of a placeholder; choose another safe identifier.' });
    } else if (identifiers.has(safe.toLowerCase())) {
      // Two people under one identifier could not be told apart in the reply.
      errors.push({ rowId: row.id, field: 'safeIdentifier', text: 'Another person already has this safe identifier.' });
    }
    identifiers.set(safe.toLowerCase(), row.id);
  }
  return { errors, warnings };
}

/** The records to keep: trimmed, optional fields left out when empty, blank rows dropped. */
export function participantsOf(rows: readonly PersonRow[], workspaceId: string): Participant[] {
  return keptRows(rows).map((row) => {
    const nickname = row.nickname.trim();
    const safeIdentifier = row.safeIdentifier.trim();
    return {
      id: row.id,
      workspaceId,
      canonicalName: row.canonicalName.trim(),
      role: row.role,
      ...(nickname !== '' ? { nickname } : {}),
      ...(safeIdentifier !== '' ? { safeIdentifier } : {}),
    };
  });
}

export interface NicknameChange {
  participantId: string;
  canonicalName: string;
  nickname: string | null;
}

export interface PeopleEdit {
  changes: ParticipantChanges;
  nicknames: NicknameChange[];
  /** Records written one by one as well: new ones and changed ones. */
  written: Participant[];
}

const sameRecord = (a: Participant, b: Participant) =>
  a.canonicalName === b.canonicalName &&
  a.role === b.role &&
  (a.nickname ?? '') === (b.nickname ?? '') &&
  (a.safeIdentifier ?? '') === (b.safeIdentifier ?? '');

/** What an edit changed; null when it changed nothing. */
export function peopleEdit(before: readonly Participant[], after: readonly Participant[]): PeopleEdit | null {
  const earlier = new Map(before.map((participant) => [participant.id, participant]));
  const later = new Set(after.map((participant) => participant.id));
  const changes: ParticipantChanges = { added: [], removed: [], changed: [] };
  const nicknames: NicknameChange[] = [];
  const written: Participant[] = [];
  for (const participant of after) {
    const previous = earlier.get(participant.id);
    if (!previous) {
      changes.added.push(participant.id);
      written.push(participant);
    } else if (!sameRecord(previous, participant)) {
      changes.changed.push(participant.id);
      written.push(participant);
    }
    const was = previous?.nickname?.trim() ?? '';
    const now = participant.nickname?.trim() ?? '';
    if (was !== now && !(previous === undefined && now === '')) {
      nicknames.push({ participantId: participant.id, canonicalName: participant.canonicalName, nickname: now === '' ? null : now });
    }
  }
  for (const participant of before) if (!later.has(participant.id)) changes.removed.push(participant.id);
  const nothing = changes.added.length + changes.removed.length + changes.changed.length === 0;
  return nothing ? null : { changes, nicknames, written };
}

/**
 * Whether a conversation asks who it is about when it is shown: one with no turns yet whose patient
 * is missing or still the unnamed one. The temporary conversation never asks.
 */
export function asksForPatient(participants: readonly Participant[], hasTurns: boolean, temporary: boolean): boolean {
  if (hasTurns || temporary) return false;
  const patient = participants.find((participant) => participant.role === 'patient');
  return !patient || (patient.canonicalName.trim() === UNNAMED_PATIENT && (patient.nickname ?? '').trim() === '');
}
