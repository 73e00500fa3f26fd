import { describe, expect, it } from 'vitest';
import type { Participant } from '../model/participant.ts';
import { LOCAL_DEVELOPMENT_USER } from '../model/workspace-ids.ts';
import { acceptConversion, chooseMention, citationNumbers, displayLabel, evidenceBoxes, localActor, mentionDisplay, mentionPickerState, mentionQuery, mentionRow, moveHighlight, normaliseLabel, openEvidence, participantsOf, redactionParticipants, searchParticipants, type EvidenceItem } from './participants.ts';
import type { AuditEvent } from '../model/audit.ts';
import { defaultConversationWorkspace, temporaryConversationWorkspace } from '../boards/workspace.ts';
import { createConversation } from '../boards/workspace-ops.ts';

const patient: Participant = {
  id: 'p-1',
  workspaceId: 'chat-1',
  canonicalName: 'Mara Lindqvist',
  nickname: 'Mara',
  role: 'patient',
  safeIdentifier: 'SYN-1042',
};
const clinician: Participant = { id: 'p-2', workspaceId: 'chat-1', canonicalName: 'Dr. Vexom', role: 'clinician', safeIdentifier: 'CARE TEAM' };
const assistant: Participant = { id: 'p-3', workspaceId: 'chat-1', canonicalName: 'Parley', nickname: '   ', role: 'care-team' };
const registry = [patient, clinician, assistant];

describe('participant labels', () => {
  it.each([
    [patient, 'Mara'],
    [{ ...patient, nickname: '  Mimi ' }, 'Mimi'],
    [assistant, 'Parley'],
    [clinician, 'Dr. Vexom'],
  ])('the display label of %o is %s', (participant, label) => {
    expect(displayLabel(participant)).toBe(label);
  });

  it('a participant with a blank nickname is listed under its canonical name', () => {
    expect(mentionRow(assistant)).toEqual({ participantId: 'p-3', mention: '@Parley', detail: 'Parley · care team', tag: 'this workspace' });
  });

  it.each([
    [' Dr. Vexom ', undefined, 'drvexom'],
    ['Zoë-Ann_2', undefined, 'zoëann2'],
    ['ÓLAFUR', undefined, 'ólafur'],
    ['ISTANBUL', 'tr', 'ıstanbul'],
  ])('normalising %s gives %s', (text, locale, out) => {
    expect(normaliseLabel(text, locale)).toBe(out);
  });

  it('the local actor is the first patient participant, else the local development user', () => {
    const second = { ...patient, id: 'p-9' };
    expect(localActor([clinician, patient, second])).toBe('p-1');
    expect(localActor([clinician, assistant])).toBe(LOCAL_DEVELOPMENT_USER);
    expect(localActor(participantsOf({}))).toBe('local-development-user');
  });
});

describe('participant search', () => {
  it.each([
    ['care', ['p-3']],
    ['dr.v', ['p-2']],
    ['MARA', ['p-1']],
    ['lind qvist', ['p-1']],
    ['a', ['p-1', 'p-2', 'p-3']],
    ['', ['p-1', 'p-2', 'p-3']],
    ['  .. ', ['p-1', 'p-2', 'p-3']],
    ['nobody', []],
  ])('query %j finds %j in registry order', (query, ids) => {
    expect(searchParticipants(registry, query).map((p) => p.id)).toEqual(ids);
  });
});

describe('the mention picker', () => {
  it.each([
    ['hello @ma', 'ma'],
    ['@', ''],
    ['mail a@b then @dr v', 'dr v'],
    ['@dr  v', null],
    ['@dr\nv', null],
    ['no mention', null],
  ])('text before the caret %j gives the query %j', (text, query) => {
    expect(mentionQuery(text)).toBe(query);
  });

  it('lists the matches of the query before the caret', () => {
    const state = mentionPickerState('ask @car and more', 8, registry);
    expect(state).toEqual({ kind: 'picker', query: 'car', matches: [assistant] });
  });

  it('offers a conversion when the text ends with the canonical name of a participant with a nickname', () => {
    expect(mentionPickerState('I saw mara LINDQVIST', 20, registry)).toEqual({
      kind: 'suggestion',
      suggestion: { participant: patient, text: 'Use @Mara for Mara Lindqvist?', action: 'Convert' },
    });
    // Neither a participant without a nickname nor a name in the middle of the text is offered.
    expect(mentionPickerState('Thanks, Dr. Vexom', 17, registry)).toEqual({ kind: 'closed' });
    expect(mentionPickerState('Mara Lindqvist said', 19, registry)).toEqual({ kind: 'closed' });
  });

  it('choosing a row replaces the query by the mention and a space, with the caret after it', () => {
    expect(chooseMention('hi @ma and', 6, patient)).toEqual({ text: 'hi @Mara  and', caret: 9 });
    expect(chooseMention('@', 1, assistant)).toEqual({ text: '@Parley ', caret: 8 });
  });

  it('accepting a conversion replaces the last occurrence of the name in any case', () => {
    expect(acceptConversion('Mara Lindqvist met MARA LINDQVIST', patient)).toBe('Mara Lindqvist met @Mara');
  });

  it('the highlight stops at both ends', () => {
    expect([moveHighlight(0, 3, 'up'), moveHighlight(0, 3, 'down'), moveHighlight(2, 3, 'down'), moveHighlight(0, 0, 'down')]).toEqual([
      0, 1, 2, 0,
    ]);
  });

  it('a mention shows its participant, or an unknown participant once they are gone', () => {
    expect(mentionDisplay('p-1', registry)).toEqual({
      text: '@Mara',
      hint: 'Mara Lindqvist · patient',
      accessibleSuffix: ', Mara Lindqvist, patient',
    });
    expect(mentionDisplay('p-gone', registry)).toEqual({ text: '@Unknown participant', hint: 'Unknown participant', accessibleSuffix: '' });
  });
});

describe('the participants of the built-in and new conversations', () => {
  it('a new conversation has a synthetic patient and a clinician, with the patient as local actor', () => {
    const now = Date.UTC(2025, 0, 2, 3, 4, 5);
    const time = now.toString(36);
    const { conversation } = createConversation([], now);
    expect(conversation.patientContext).toEqual({
      patientId: `synthetic-patient-${time}`,
      encounterId: `synthetic-encounter-${time}`,
      patientParticipantId: `participant-patient-${time}`,
      synthetic: true,
    });
    expect(participantsOf(conversation).map(({ id, canonicalName, role, safeIdentifier }) => [id, canonicalName, role, safeIdentifier])).toEqual([
      [`participant-patient-${time}`, 'New synthetic patient', 'patient', 'SYNTHETIC'],
      [`participant-clinician-chat-${time}`, 'Dr. Vexom', 'clinician', 'CARE TEAM'],
    ]);
    expect(localActor(participantsOf(conversation))).toBe(`participant-patient-${time}`);
  });

  it('the temporary conversation has its guest, and the sample conversation its patient and assistant', () => {
    const temporary = temporaryConversationWorkspace();
    expect(participantsOf(temporary)).toEqual([
      { id: 'incognito-participant', workspaceId: 'chat-incognito', canonicalName: 'Incognito participant', nickname: 'Guest', role: 'patient' },
    ]);
    const sample = defaultConversationWorkspace();
    const [samplePatient, sampleAssistant] = participantsOf(sample);
    expect(samplePatient).toMatchObject({ id: 'participant-patient-ws-pocketparley', role: 'patient', safeIdentifier: 'SYN-1042' });
    expect(samplePatient!.nickname).toBeTruthy();
    expect(sampleAssistant).toMatchObject({ id: 'participant-assistant-ws-pocketparley', canonicalName: 'Parley', role: 'care-team', safeIdentifier: 'AI ASSISTANT' });
  });

  it('the engine is given names and safe identifiers only', () => {
    expect(redactionParticipants(registry)).toEqual([
      { canonicalName: 'Mara Lindqvist', nickname: 'Mara', safeIdentifier: 'SYN-1042' },
      { canonicalName: 'Dr. Vexom', safeIdentifier: 'CARE TEAM' },
      { canonicalName: 'Parley', nickname: '   ' },
    ]);
  });
});

describe('evidence', () => {
  const scan: EvidenceItem = {
    id: 'item-scan',
    workspaceId: 'chat-1',
    evidenceSource: {
      id: 'src-1',
      name: 'Sleep diary scan',
      lifecycle: 'ready',
      mediaType: 'image',
      locators: [
        { id: 'loc-1', bbox: { left: 0.1, top: 0.2, width: 0.3, height: 0.1 } },
        { id: 'loc-2', page: 3 },
        { id: 'loc-3', page: 2, bbox: { left: 0, top: 0, width: 1, height: 1 } },
      ],
    },
  };

  it('draws a box only for locators that have one, labelled with the page (1 when absent)', () => {
    expect(evidenceBoxes(scan.evidenceSource!).map(({ locatorId, label }) => [locatorId, label])).toEqual([
      ['loc-1', 'Evidence location on page 1'],
      ['loc-3', 'Evidence location on page 2'],
    ]);
  });

  it('numbers citations by their count among the evidence blocks so far', () => {
    const blocks = [
      { id: 'a', type: 'evidence' },
      { id: 'b', type: 'text' },
      { id: 'c', type: 'evidence' },
    ];
    expect([...citationNumbers(blocks)]).toEqual([
      ['a', 1],
      ['c', 2],
    ]);
  });

  function opener(items: EvidenceItem[]) {
    const opened: string[] = [];
    const events: AuditEvent[] = [];
    const deps = {
      workspaceId: 'chat-1',
      items,
      toggleFocus: (item: EvidenceItem) => opened.push(item.id),
      trail: { recordAuditEvent: async (event: AuditEvent) => void events.push(event) },
      now: () => Date.UTC(2025, 0, 1),
      randomUUID: () => 'uuid-1',
    };
    return { deps, opened, events };
  }

  it('opening a cited source opens its item and records the locator as target', async () => {
    const { deps, opened, events } = opener([scan]);
    expect(openEvidence(deps, 'src-1', 'loc-2')).toBe(scan);
    expect(openEvidence(deps, 'src-1')).toBe(scan);
    await Promise.resolve();
    await Promise.resolve();
    expect(opened).toEqual(['item-scan', 'item-scan']);
    expect(events).toEqual([
      {
        id: 'uuid-1',
        workspaceId: 'chat-1',
        actorId: 'local-development-user',
        action: 'evidence-opened',
        targetId: 'loc-2',
        timestamp: '2025-01-01T00:00:00.000Z',
        details: { sourceId: 'src-1', locatorId: 'loc-2' },
      },
      expect.objectContaining({ targetId: 'src-1', details: { sourceId: 'src-1' } }),
    ]);
  });

  it('a source on no item of this workspace does nothing and records nothing', async () => {
    const { deps, opened, events } = opener([{ ...scan, workspaceId: 'chat-2' }]);
    expect(openEvidence(deps, 'src-1')).toBeNull();
    expect(openEvidence(deps, 'src-unknown')).toBeNull();
    await Promise.resolve();
    await Promise.resolve();
    expect(opened).toEqual([]);
    expect(events).toEqual([]);
  });
});
