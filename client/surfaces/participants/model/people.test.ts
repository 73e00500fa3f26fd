import { describe, expect, it } from 'vitest';
import type { Participant } from '../../../model/participant.ts';
import { createMemoryAdapter } from '../../../store/memory-adapter.ts';
import { asksForPatient, checkPeople, participantsOf, peopleEdit, rowsOf, startRowsOf, UNNAMED_PATIENT, type PersonRow } from './people.ts';
import { savePeople } from './save-people.ts';
import { reviewSegments, toggleKept } from './review.ts';

const row = (fields: Partial<PersonRow> & { id: string }): PersonRow => ({
  role: 'care-team',
  canonicalName: '',
  nickname: '',
  safeIdentifier: '',
  ...fields,
});
const patient = (fields: Partial<PersonRow> = {}) => row({ id: 'p', role: 'patient', canonicalName: 'Mara Lindqvist', ...fields });

describe('checking the people before they are kept', () => {
  it.each([
    { name: 'the patient needs a name', rows: [patient({ canonicalName: '  ' })], errors: [['p', 'canonicalName']] },
    { name: 'a wholly empty extra row is no person and no error', rows: [patient(), row({ id: 'x' })], errors: [] },
    { name: 'an extra row with only a nickname needs a name', rows: [patient(), row({ id: 'x', nickname: 'Kofi' })], errors: [['x', 'canonicalName']] },
    {
      name: 'a safe identifier holding a name would send it: refused, in any letter case',
      rows: [patient({ safeIdentifier: 'LINDQVIST-1' })],
      errors: [['p', 'safeIdentifier']],
    },
    {
      name: "another person's nickname inside a safe identifier is refused too",
      rows: [patient({ nickname: 'Bobo' }), row({ id: 'c', role: 'clinician', canonicalName: 'Dr. Vexom', safeIdentifier: 'bobo team' })],
      errors: [['c', 'safeIdentifier']],
    },
    { name: 'a title in a safe identifier gives no one away', rows: [patient(), row({ id: 'c', canonicalName: 'Dr. Vexom', safeIdentifier: 'DR-1' })], errors: [] },
    { name: 'a safe identifier in the form of a placeholder is refused', rows: [patient({ safeIdentifier: '[PERSON_1]' })], errors: [['p', 'safeIdentifier']] },
    {
      name: 'two people under one safe identifier could not be told apart',
      rows: [patient({ safeIdentifier: 'CARE TEAM' }), row({ id: 'c', canonicalName: 'Dr. Vexom', safeIdentifier: 'care team' })],
      errors: [['c', 'safeIdentifier']],
    },
  ])('$name', ({ rows, errors }) => {
    expect(checkPeople(rows).errors.map((note) => [note.rowId, note.field])).toEqual(errors);
  });

  it.each([
    ['Will', true],
    ['rose', true],
    ['Sommer', true],
    ['Mayo', true],
    ['Bobo', false],
    ['Will Smith', false],
  ])('nickname %s warns that it is an everyday word: %s', (nickname, warns) => {
    const { warnings, errors } = checkPeople([patient({ nickname })]);
    expect(errors).toEqual([]);
    expect(warnings.map((note) => note.field)).toEqual(warns ? ['nickname'] : []);
    if (warns) expect(warnings[0]!.text).toContain(`“${nickname}”`);
  });
});

const mara: Participant = { id: 'p', workspaceId: 'w', canonicalName: 'Mara Lindqvist', role: 'patient', safeIdentifier: 'SYN-1' };
const vexom: Participant = { id: 'c', workspaceId: 'w', canonicalName: 'Dr. Vexom', role: 'clinician', safeIdentifier: 'CARE TEAM' };

describe('rows and records', () => {
  it('the patient comes first, one is made when missing, and the unnamed patient is left for the clinician to name', () => {
    expect(rowsOf([vexom, mara], 'new').map((r) => r.id)).toEqual(['p', 'c']);
    expect(rowsOf([vexom], 'new')[0]).toMatchObject({ id: 'new', role: 'patient', canonicalName: '' });
    expect(startRowsOf([{ ...mara, canonicalName: UNNAMED_PATIENT }], 'new')[0]!.canonicalName).toBe('');
  });

  it('records are trimmed, lose empty optional fields, and blank rows are dropped', () => {
    const rows = [patient({ canonicalName: ' Mara Lindqvist ', nickname: '  ', safeIdentifier: ' SYN-1 ' }), row({ id: 'x' })];
    expect(participantsOf(rows, 'w')).toEqual([{ id: 'p', workspaceId: 'w', canonicalName: 'Mara Lindqvist', role: 'patient', safeIdentifier: 'SYN-1' }]);
  });

  it('an edit reports what was added, removed and changed, and each nickname set or cleared', () => {
    const kofi: Participant = { id: 'k', workspaceId: 'w', canonicalName: 'Kofi Boateng', role: 'care-team' };
    const edit = peopleEdit([{ ...mara, nickname: 'Mara' }, vexom], [{ ...mara }, kofi]);
    expect(edit?.changes).toEqual({ added: ['k'], removed: ['c'], changed: ['p'] });
    expect(edit?.nicknames).toEqual([{ participantId: 'p', canonicalName: 'Mara Lindqvist', nickname: null }]);
    expect(edit?.written.map((p) => p.id)).toEqual(['p', 'k']);
    expect(peopleEdit([mara, vexom], [{ ...mara }, { ...vexom }])).toBeNull();
  });

  it('saving keeps the records on the workspace and in the store, and audits the change and the nickname', async () => {
    const store = createMemoryAdapter({ clock: { now: () => 0 }, random: () => 0.5 });
    const set: Participant[][] = [];
    let uuid = 0;
    const after = [{ ...mara, nickname: 'Mara' }, vexom];
    savePeople({ setParticipants: (_, list) => set.push([...list]), store, now: () => 0, randomUUID: () => `u${uuid++}` }, 'w', [mara, vexom], after);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(set).toEqual([after]);
    const events = await store.listAuditEvents({ workspaceId: 'w' });
    expect(events.map((event) => [event.action, event.details]).sort()).toEqual([
      ['nickname-set', { canonicalName: 'Mara Lindqvist', nickname: 'Mara' }],
      ['participants-changed', { added: [], removed: [], changed: ['p'] }],
    ]);
  });
});

describe('when a conversation asks who it is about', () => {
  it.each([
    { name: 'a new conversation with the unnamed patient', people: [{ ...mara, canonicalName: UNNAMED_PATIENT }], turns: false, temporary: false, asks: true },
    { name: 'a conversation with no patient at all', people: [vexom], turns: false, temporary: false, asks: true },
    { name: 'one whose patient has a name', people: [mara], turns: false, temporary: false, asks: false },
    { name: 'one that already has turns', people: [vexom], turns: true, temporary: false, asks: false },
    { name: 'the temporary conversation', people: [], turns: false, temporary: true, asks: false },
  ])('$name: $asks', ({ people, turns, temporary, asks }) => {
    expect(asksForPatient(people, turns, temporary)).toBe(asks);
  });
});

describe('the review of a message', () => {
  it('cuts the message at its placeholders, longest first, and marks which may be sent as written', () => {
    const segments = reviewSegments('SYN-1 and SYN-12 met [PERSON_1].', [
      { kind: 'participant-name', original: 'Mara', placeholder: 'SYN-1' },
      { kind: 'participant-name', original: 'Ivo', placeholder: 'SYN-12' },
      { kind: 'person-name', original: 'Emeka', placeholder: '[PERSON_1]' },
    ]);
    expect(segments.map((s) => (s.type === 'text' ? s.text : `<${s.original}:${s.undoable}>`)).join('')).toBe(
      '<Mara:false> and <Ivo:false> met <Emeka:true>.',
    );
  });

  it('a find is kept or taken back whatever its letter case', () => {
    expect(toggleKept(['Emeka'], 'EMEKA')).toEqual([]);
    expect(toggleKept([], 'Emeka')).toEqual(['Emeka']);
  });
});
