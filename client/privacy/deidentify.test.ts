import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  deidentifyAll,
  deidentifyForProfile,
  deidentifyText,
  emailMatches,
  identifierPatterns,
  reidentifyText,
  type DeidentifyOptions,
  type RedactionEntry,
  type RedactionParticipant,
} from './deidentify.ts';
import { developerProfile, rovoraProfile, starterProfile } from '../frame/edition.ts';

const none: DeidentifyOptions = { participants: [], redactNicknames: true };
const withPeople = (participants: RedactionParticipant[], redactNicknames = true): DeidentifyOptions => ({
  participants,
  redactNicknames,
});
const mara: RedactionParticipant = { canonicalName: 'Mara Lindqvist', nickname: 'Mara' };
const maraSafe: RedactionParticipant = { ...mara, safeIdentifier: 'SYN-1042' };
const vexom: RedactionParticipant = { canonicalName: 'Dr. Vexom', safeIdentifier: 'CARE TEAM' };

describe('the name pass', () => {
  it.each([
    {
      name: 'one participant in two letter cases is one placeholder, recorded as first written',
      people: [{ canonicalName: 'Jane Doe' }],
      text: 'jane doe met JANE DOE',
      out: '[PERSON_1] met [PERSON_1]',
      entries: [{ kind: 'participant-name', original: 'jane doe', placeholder: '[PERSON_1]' }],
    },
    {
      name: 'the full name goes first, then the nickname where it stands alone, both one participant',
      people: [mara],
      text: 'Mara Lindqvist said Mara slept badly',
      out: '[PERSON_1] said [PERSON_1] slept badly',
      entries: [
        { kind: 'participant-name', original: 'Mara Lindqvist', placeholder: '[PERSON_1]' },
        { kind: 'participant-name', original: 'Mara', placeholder: '[PERSON_1]' },
      ],
    },
    {
      name: 'a safe identifier stands in verbatim for both names and uses no number',
      people: [maraSafe],
      text: 'Mara Lindqvist, or mara, called',
      out: 'SYN-1042, or SYN-1042, called',
      entries: [
        { kind: 'participant-name', original: 'Mara Lindqvist', placeholder: 'SYN-1042' },
        { kind: 'participant-name', original: 'mara', placeholder: 'SYN-1042' },
      ],
    },
    {
      name: 'a name is found only as a whole word',
      people: [{ canonicalName: 'Ann' }],
      text: 'Anna and Joanne met Ann_x, ann2 and (Ann).',
      out: 'Anna and Joanne met Ann_x, ann2 and ([PERSON_1]).',
      entries: [{ kind: 'participant-name', original: 'Ann', placeholder: '[PERSON_1]' }],
    },
    {
      name: 'a name is matched literally, its punctuation included',
      people: [{ canonicalName: 'Dr. V+x (jr)' }],
      text: 'Dr. V+x (jr) and Dr_ Vxx (jr)',
      out: '[PERSON_1] and Dr_ Vxx (jr)',
      entries: [{ kind: 'participant-name', original: 'Dr. V+x (jr)', placeholder: '[PERSON_1]' }],
    },
    {
      name: 'any white space may stand between the words of a name, a line break too',
      people: [{ canonicalName: 'Jane Doe' }],
      text: 'Jane  Doe and Jane\nDoe',
      out: '[PERSON_1] and [PERSON_1]',
      entries: [
        { kind: 'participant-name', original: 'Jane  Doe', placeholder: '[PERSON_1]' },
        { kind: 'participant-name', original: 'Jane\nDoe', placeholder: '[PERSON_1]' },
      ],
    },
  ])('$name', ({ people, text, out, entries }) => {
    const result = deidentifyText(text, withPeople(people));
    expect(result.text).toBe(out);
    expect(result.redactions).toEqual(entries);
  });

  // With ASCII-only boundaries these names are never found next to a space and would be sent in clear.
  it.each([
    ['Zoë', 'Seen: Zoë, then ZOË and zoë.', 'Seen: [PERSON_1], then [PERSON_1] and [PERSON_1].'],
    ['Ólafur', 'ólafur said Ólafur was fine', '[PERSON_1] said [PERSON_1] was fine'],
    ['Chloé Brun', 'CHLOÉ BRUN / Chloé Brun', '[PERSON_1] / [PERSON_1]'],
    ['Zoë', 'Zoëy, _Zoë, Zoë7 and aZoë stay; Zoé and Zoe go', 'Zoëy, _Zoë, Zoë7 and aZoë stay; [PERSON_1] and [PERSON_1] go'],
    ['Émile', 'Émile\u0301 carries a combining accent, Emile none', '[PERSON_1] carries a combining accent, [PERSON_1] none'],
    ['Ютта', 'ЮТТА и Ютта', '[PERSON_1] и [PERSON_1]'],
  ])('a name with letters outside ASCII at its edges is found: %s', (name, text, out) => {
    expect(deidentifyText(text, withPeople([{ canonicalName: name }])).text).toBe(out);
  });

  it('nicknames pass unchanged when nickname replacement is off, while the words of the name still go', () => {
    const result = deidentifyText('Mara Lindqvist, Mimi, Mara, mimi@clinic.org', withPeople([{ ...mara, nickname: 'Mimi' }], false));
    expect(result.text).toBe('[PERSON_1], Mimi, [PERSON_1], [EMAIL_1]');
  });

  it('white-space-only names and nicknames are not names', () => {
    const result = deidentifyText('a  b', withPeople([{ canonicalName: '  ', nickname: ' ' }]));
    expect(result).toEqual({ text: 'a  b', redactions: [], unregisteredPeople: [] });
  });
});

describe('the pattern pass', () => {
  it.each([
    ['Call 020 7946 0958.', 'Call [PHONE_1].'],
    ['12 34 56', '12 34 56'],
    ['MRN 12345678', 'MRN [ID_1]'],
    ['12345', '12345'],
    ['+4412345678', '+[ID_1]'],
    ['(020)79460958', '[PHONE_1]'],
    ['+44 20 7946 0958', '[PHONE_1]'],
    ['05/03/2024 and 2024-03-05 and 5.3.24', '[DATE_1] and [DATE_2] and [DATE_3]'],
    // Year first with slashes is a date too.
    ['2024/03/05', '[DATE_1]'],
    // Not dates (no boundary), so the phone pattern sees them: seven digits are enough, and a
    // match cut short inside its last group takes the rest of the group.
    ['a2024-03-05 and 2024-03-051', 'a[PHONE_1] and [PHONE_2]'],
    ['write to j.doe+ward@mail.example.org now', 'write to [EMAIL_1] now'],
    ['x@y.z is not an address, x@host.io is', 'x@y.z is not an address, [EMAIL_1] is'],
    ['id99@ward7.org 1234567', '[EMAIL_1] [ID_1]'],
    ['20240305 and 2024-03-05', '[ID_1] and [DATE_1]'],
  ])('%s', (text, out) => {
    expect(deidentifyText(text, none).text).toBe(out);
  });

  it('the e-mail pattern runs first, so digits inside an address are never a number', () => {
    const result = deidentifyText('ward.12345678@example.org', none);
    expect(result.redactions).toEqual([{ kind: 'email', original: 'ward.12345678@example.org', placeholder: '[EMAIL_1]' }]);
  });

  it('a phone match with too few digits is left whole and the search goes on after it', () => {
    expect(deidentifyText('12 34 56, 020 7946 0958 and 1-2', none).text).toBe('12 34 56, [PHONE_1] and 1-2');
  });

  it('memory is shared by all kinds and ignores letter case', () => {
    const result = deidentifyText('A@Mail.org and a@mail.ORG; 2024-03-05 then 2024-03-05', none);
    expect(result.text).toBe('[EMAIL_1] and [EMAIL_1]; [DATE_1] then [DATE_1]');
    expect(result.redactions.map((entry) => entry.original)).toEqual(['A@Mail.org', '2024-03-05']);
  });

  it('a text that already holds placeholders is not rewritten again', () => {
    const text = '[PERSON_1] [EMAIL_2] [ID_1] [PHONE_12] [DATE_3] [PERSON_123456]';
    expect(deidentifyText(text, withPeople([{ canonicalName: 'Person' }, { canonicalName: 'ID' }]))).toEqual({
      text,
      redactions: [],
      unregisteredPeople: [],
    });
  });

  it('the e-mail scan finds exactly what the pattern finds', () => {
    const pattern = new RegExp(identifierPatterns[0]!.source, 'g');
    const alphabet = fc.constantFrom(...'aZ09._%+-@ .@x-y.co'.split(''), 'ab', '.io', '@', ' ');
    fc.assert(
      fc.property(fc.array(alphabet, { maxLength: 40 }).map((parts) => parts.join('')), (text) => {
        const expected = [...text.matchAll(pattern)].map((m) => ({ index: m.index, length: m[0].length }));
        expect(emailMatches(text)).toEqual(expected);
      }),
      { numRuns: 3000 },
    );
  });

  it('a long run of address characters costs one pass, not one per character', () => {
    // The plain expression needs seconds for this; a freeze here would stall every prompt.
    const blob = 'a'.repeat(200_000) + '@' + 'b'.repeat(200_000);
    expect(emailMatches(blob)).toEqual([]);
  });
});

describe('requests of several messages', () => {
  it('numbering and memory run across the messages; every role is rewritten; other fields stay', () => {
    const messages = [
      { role: 'system', content: 'Dr. Vexom: write to a@x.org' },
      { role: 'user', content: 'Ann asked a@x.org and b@x.org', turnId: 't1' },
      { role: 'assistant', content: 'Dr. Vexom and Ann', turnId: 't2' },
    ];
    const result = deidentifyAll(messages, withPeople([vexom, { canonicalName: 'Ann' }]));
    expect(result.messages).toEqual([
      { role: 'system', content: 'CARE TEAM: write to [EMAIL_1]' },
      // The CARE TEAM entry counts, so the first numbered person here is the second name entry.
      { role: 'user', content: '[PERSON_2] asked [EMAIL_1] and [EMAIL_2]', turnId: 't1' },
      { role: 'assistant', content: 'CARE TEAM and [PERSON_2]', turnId: 't2' },
    ]);
    expect(result.redactions).toHaveLength(4);
    expect(messages[0]!.content).toBe('Dr. Vexom: write to a@x.org');
  });

  it('a text continues the numbering of its prior list and leaves that list unchanged', () => {
    const prior: RedactionEntry[] = [
      { kind: 'participant-name', original: 'Dr. Vexom', placeholder: 'CARE TEAM' },
      { kind: 'email', original: 'a@x.org', placeholder: '[EMAIL_1]' },
    ];
    const result = deidentifyText('Bo, A@X.org, c@x.org', withPeople([{ canonicalName: 'Bo' }]), prior);
    expect(result.text).toBe('[PERSON_2], [EMAIL_1], [EMAIL_2]');
    expect(result.redactions.slice(0, 2)).toEqual(prior);
    expect(prior).toHaveLength(2);
  });

  it('chaining single texts gives what the whole request gives', () => {
    const options = withPeople([maraSafe, { canonicalName: 'Ann Lee', nickname: 'Ann' }]);
    const texts = ['Ann Lee, 020 7946 0958', 'Mara and ann; 12345678', 'ann lee 020 7946 0958 m@x.org'];
    let list: RedactionEntry[] = [];
    const chained = texts.map((text) => {
      const result = deidentifyText(text, options, list);
      list = result.redactions;
      return result.text;
    });
    const whole = deidentifyAll(texts.map((content) => ({ content })), options);
    expect(whole.messages.map((m) => m.content)).toEqual(chained);
    expect(whole.redactions).toEqual(list);
  });

  it.each([
    ['the doctor edition replaces nicknames', rovoraProfile, '[PERSON_1] and [PERSON_1], [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]'],
    ['an edition without required redaction keeps nicknames', starterProfile, '[PERSON_1] and Mimi, [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]'],
    ['so does the developer edition', developerProfile, '[PERSON_1] and Mimi, [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]'],
    [
      'required redaction without nicknames keeps them too',
      { ...rovoraProfile, redaction: { required: true as const, redactNicknames: false } },
      '[PERSON_1] and Mimi, [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]',
    ],
  ])('%s', (_name, profile, out) => {
    const messages = [{ content: 'Mara Lindqvist and Mimi, m@x.org, 2024-03-05, 020 7946 0958, 12345678' }];
    expect(deidentifyForProfile(messages, profile, [{ ...mara, nickname: 'Mimi' }]).messages[0]!.content).toBe(out);
  });
});

describe('re-identification', () => {
  const list: RedactionEntry[] = [
    { kind: 'participant-name', original: 'Peter One', placeholder: 'P-1' },
    { kind: 'participant-name', original: 'Paula Twelve', placeholder: 'P-12' },
    { kind: 'participant-name', original: 'Mara Lindqvist', placeholder: 'SYN-1042' },
    { kind: 'participant-name', original: 'Mara', placeholder: 'SYN-1042' },
    { kind: 'email', original: 'a@x.org', placeholder: '[EMAIL_1]' },
  ];
  it.each([
    ['the longer placeholder is restored first', 'P-12 and P-1', 'Paula Twelve and Peter One'],
    ['a shared placeholder gives the first entry', 'SYN-1042 wrote', 'Mara Lindqvist wrote'],
    ['an unknown placeholder is shown unchanged', 'ask [PERSON_9] or [EMAIL_1]', 'ask [PERSON_9] or a@x.org'],
    ['a placeholder cut off mid-way is shown unchanged', 'write to [EMA', 'write to [EMA'],
    ['replacement is case-sensitive', 'syn-1042 and [email_1]', 'syn-1042 and [email_1]'],
  ])('%s', (_name, text, out) => {
    expect(reidentifyText(text, list)).toBe(out);
  });

  it('an empty list leaves the text as it came', () => {
    expect(reidentifyText('[PERSON_1] and P-1', [])).toBe('[PERSON_1] and P-1');
  });

  it('a list that grew since the last call is read afresh', () => {
    const growing: RedactionEntry[] = [{ kind: 'email', original: 'a@x.org', placeholder: '[EMAIL_1]' }];
    expect(reidentifyText('[EMAIL_1] [EMAIL_2]', growing)).toBe('a@x.org [EMAIL_2]');
    growing.push({ kind: 'email', original: 'b@x.org', placeholder: '[EMAIL_2]' });
    expect(reidentifyText('[EMAIL_1] [EMAIL_2]', growing)).toBe('a@x.org b@x.org');
  });
});
