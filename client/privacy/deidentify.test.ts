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
      name: 'the full name goes first, then the nickname where it stands alone',
      people: [mara],
      text: 'Mara Lindqvist said Mara slept badly',
      out: '[PERSON_1] said [PERSON_2] slept badly',
      entries: [
        { kind: 'participant-name', original: 'Mara Lindqvist', placeholder: '[PERSON_1]' },
        { kind: 'participant-name', original: 'Mara', placeholder: '[PERSON_2]' },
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
      name: 'the spaces inside a name must match exactly',
      people: [{ canonicalName: 'Jane Doe' }],
      text: 'Jane  Doe and Jane\nDoe',
      out: 'Jane  Doe and Jane\nDoe',
      entries: [],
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
    ['Zoë', 'Zoëy, _Zoë, Zoë7, aZoë and Zoé stay', 'Zoëy, _Zoë, Zoë7, aZoë and Zoé stay'],
    ['Émile', 'Émile\u0301 carries a combining accent, Émile does not', 'Émile\u0301 carries a combining accent, [PERSON_1] does not'],
    ['Ютта', 'ЮТТА и Ютта', '[PERSON_1] и [PERSON_1]'],
  ])('a name with letters outside ASCII at its edges is found: %s', (name, text, out) => {
    expect(deidentifyText(text, withPeople([{ canonicalName: name }])).text).toBe(out);
  });

  it('nicknames pass unchanged when nickname replacement is off', () => {
    const result = deidentifyText('Mara Lindqvist, Mara, mara@clinic.org', withPeople([mara], false));
    expect(result.text).toBe('[PERSON_1], Mara, [EMAIL_1]');
  });

  it('white-space-only names and nicknames are not names', () => {
    const result = deidentifyText('a  b', withPeople([{ canonicalName: '  ', nickname: ' ' }]));
    expect(result).toEqual({ text: 'a  b', redactions: [] });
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
    ['2024/03/05', '2024/03/05'],
    // Not dates (no boundary), so the phone pattern sees them: seven digits are enough.
    ['a2024-03-05 and 2024-03-051', 'a[PHONE_1]5 and [PHONE_2]'],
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
    ['the doctor edition replaces nicknames', rovoraProfile, '[PERSON_1] and [PERSON_2], [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]'],
    ['an edition without required redaction keeps nicknames', starterProfile, '[PERSON_1] and Mara, [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]'],
    ['so does the developer edition', developerProfile, '[PERSON_1] and Mara, [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]'],
    [
      'required redaction without nicknames keeps them too',
      { ...rovoraProfile, redaction: { required: true as const, redactNicknames: false } },
      '[PERSON_1] and Mara, [EMAIL_1], [DATE_1], [PHONE_1], [ID_1]',
    ],
  ])('%s', (_name, profile, out) => {
    const messages = [{ content: 'Mara Lindqvist and Mara, m@x.org, 2024-03-05, 020 7946 0958, 12345678' }];
    expect(deidentifyForProfile(messages, profile, [mara]).messages[0]!.content).toBe(out);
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

// --- properties over random texts ------------------------------------------------------------

const firstNames = ['Ann', 'Bo', 'Zoë', 'Ólafur', 'Chloé', 'Jane', 'Émile', 'Ютта', 'Leeanne', 'Mara'];
const lastNames = ['Lee', 'Doe', 'Brun', 'Lindqvist', 'Øster', 'Núñez', 'Smith', 'Vexom'];
const nicknames = ['Annie', 'Bobo', 'Zo', 'Óli', 'Clo', 'Jay', 'Mimi', 'Юта'];
const safeIdentifiers = ['CARE TEAM', 'AI ASSISTANT', 'SYNTHETIC', 'PT-ALPHA', 'PT-BETA'];
const fillers = ['the', 'patient', 'slept', 'badly', 'and', 'was', 'seen', 'by', 'call', 'ward', 'on', 'mrn', 'x'];
const separators = [' ', ', ', '. ', '\n', ' (', ') ', ': ', ' - ', '; '];

interface Person {
  canonicalName: string;
  nickname?: string;
  safeIdentifier?: string;
}

const personArb = fc.record({
  first: fc.constantFrom(...firstNames),
  last: fc.option(fc.constantFrom(...lastNames), { nil: undefined }),
  nickname: fc.option(fc.constantFrom(...nicknames), { nil: undefined }),
});

/** Participants with distinct names; safe identifiers are handed out to some of them. */
const peopleArb = (withSafe: 'none' | 'some' | 'only-without-nickname') =>
  fc
    .uniqueArray(personArb, {
      minLength: 1,
      maxLength: 5,
      selector: (p) => `${p.first} ${p.last ?? ''}`,
    })
    .chain((raw) =>
      fc.array(fc.boolean(), { minLength: raw.length, maxLength: raw.length }).map((safeFlags) => {
        const usedNicknames = new Set<string>();
        return raw.map((p, i): Person => {
          const nickname = p.nickname && !usedNicknames.has(p.nickname) ? p.nickname : undefined;
          if (nickname) usedNicknames.add(nickname);
          const person: Person = { canonicalName: p.last ? `${p.first} ${p.last}` : p.first };
          if (nickname) person.nickname = nickname;
          const safeAllowed = withSafe === 'some' || (withSafe === 'only-without-nickname' && !nickname);
          if (safeAllowed && safeFlags[i]) person.safeIdentifier = safeIdentifiers[i]!;
          return person;
        });
      }),
    )
    // A short canonical name may be another participant's first name: keep the two apart.
    .filter((people) => {
      const names = people.flatMap((p) => [p.canonicalName, p.nickname].filter((n): n is string => !!n));
      return new Set(names.map((n) => n.toLowerCase())).size === names.length;
    });

const casing = fc.constantFrom<(s: string) => string>(
  (s) => s,
  (s) => s.toUpperCase(),
  (s) => s.toLowerCase(),
);

const identifierArb = (localParts: string[]) => fc.oneof(
  fc.tuple(fc.constantFrom(...localParts), fc.constantFrom('mail.org', 'clinic.example.com')).map(([l, d]) => `${l}@${d}`),
  fc.tuple(fc.integer({ min: 1, max: 28 }), fc.integer({ min: 1, max: 12 }), fc.integer({ min: 1990, max: 2030 })).map(
    ([d, m, y]) => `${String(d).padStart(2, '0')}/${String(m).padStart(2, '0')}/${y}`,
  ),
  fc.tuple(fc.integer({ min: 1990, max: 2030 }), fc.integer({ min: 1, max: 12 }), fc.integer({ min: 1, max: 28 })).map(
    ([y, m, d]) => `${y}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`,
  ),
  fc.tuple(fc.integer({ min: 10, max: 99999 }), fc.integer({ min: 1000, max: 9999 }), fc.integer({ min: 1000, max: 9999 })).map(
    ([a, b, c]) => `0${a} ${b} ${c}`,
  ),
  fc.tuple(fc.integer({ min: 100, max: 999 }), fc.integer({ min: 1000000, max: 99999999 })).map(([a, b]) => `(${a})${b}`),
  fc.integer({ min: 100000, max: 2 ** 31 - 1 }).map(String),
);

// An address whose local part is a name is safe outgoing (the name goes, then the rest of the
// address), but a safe identifier put there becomes part of the address's original, which the
// way back cannot untangle; the round trip therefore uses other local parts.
const nameLocalParts = ['ann', 'bo', 'j.doe', 'ward7', 'x_y'];
const plainLocalParts = ['j.doe', 'ward7', 'x_y', 'nurse.k'];

function textArb(people: Person[], withNicknames: boolean, localParts = nameLocalParts) {
  const names = people.flatMap((p) => (withNicknames && p.nickname ? [p.canonicalName, p.nickname] : [p.canonicalName]));
  const fragment = fc.oneof(
    { weight: 3, arbitrary: fc.constantFrom(...fillers) },
    { weight: 2, arbitrary: fc.tuple(fc.constantFrom(...names), casing).map(([name, c]) => c(name)) },
    { weight: 2, arbitrary: identifierArb(localParts) },
  );
  return fc
    .array(fc.tuple(fragment, fc.constantFrom(...separators)), { minLength: 1, maxLength: 24 })
    .map((parts) => parts.map(([f, s]) => f + s).join(''));
}

const EDGE = '[\\p{L}\\p{M}\\p{Nd}_]';
const escape = (s: string) => s.replace(/[\\^$.*+?()[\]{}|/]/g, '\\$&');
const wholeWord = (name: string) => new RegExp(`(?<!${EDGE})${escape(name)}(?!${EDGE})`, 'iu');

function leftoverIdentifiers(text: string): string[] {
  const found: string[] = [];
  for (const { kind, source } of identifierPatterns) {
    for (const match of text.matchAll(new RegExp(source, 'g'))) {
      const digits = match[0].replace(/\D/g, '').length;
      if (kind !== 'phone' || digits >= 7) found.push(match[0]);
    }
  }
  return found;
}

describe('properties over random texts', () => {
  const cases = fc.boolean().chain((withNicknames) =>
    peopleArb('some').chain((people) =>
      fc.array(textArb(people, true), { minLength: 1, maxLength: 4 }).map((texts) => ({ people, texts, withNicknames })),
    ),
  );

  it('no participant name survives as a whole word, nor any identifier the patterns find', () => {
    fc.assert(
      fc.property(cases, ({ people, texts, withNicknames }) => {
        const result = deidentifyAll(texts.map((content) => ({ content })), withPeople(people, withNicknames));
        for (const { content } of result.messages) {
          for (const person of people) {
            expect(content).not.toMatch(wholeWord(person.canonicalName));
            if (withNicknames && person.nickname) expect(content).not.toMatch(wholeWord(person.nickname));
          }
          expect(leftoverIdentifiers(content)).toEqual([]);
        }
      }),
      { numRuns: 400 },
    );
  });

  it('re-identifying the output gives back the input, up to the letter case of repeated originals', () => {
    // Where a nickname and a canonical name share a safe identifier the first entry wins on the
    // way back, so those participants are left out of the round trip.
    const roundTrip = fc.boolean().chain((withNicknames) =>
      peopleArb('only-without-nickname').chain((people) =>
        fc
          .array(textArb(people, withNicknames, plainLocalParts), { minLength: 1, maxLength: 4 })
          .map((texts) => ({ people, texts, withNicknames })),
      ),
    );
    fc.assert(
      fc.property(roundTrip, ({ people, texts, withNicknames }) => {
        const result = deidentifyAll(texts.map((content) => ({ content })), withPeople(people, withNicknames));
        result.messages.forEach(({ content }, i) => {
          const restored = reidentifyText(content, result.redactions);
          expect(restored.toLowerCase()).toBe(texts[i]!.toLowerCase());
        });
      }),
      { numRuns: 400 },
    );
  });
});
