import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { fold } from './fold.ts';
import { deidentifyAll, reidentifyText } from './index.ts';
import type { RedactionParticipant } from './types.ts';

// Names that are no ordinary word, with the letters, particles, apostrophes and hyphens that
// make their other forms.
const givenNames = ['Adaeze', 'Kenji', 'Siobhán', 'Zofia', 'Jürgen', 'Élodie', 'Karl-Heinz', 'Begoña', 'Oluwaseun', 'Thérèse', 'Hiroshi', 'Ingrid'];
const surnames = ['Okafor', 'Sato', "O'Reilly", 'Kowałczyk', 'Müller-Lüdenscheidt', 'Ibáñez', 'McIntyre', 'Adebayo-Harris', 'Øster', 'Brandstätter', 'Nguyen', "D'Arcy"];
const particles = ['', '', 'van den', 'de la', 'von der', 'de'];
const nicknames = ['Ada', 'Shiv', 'Kalle', 'Moncho', 'Zosia', 'Charo'];
const titles = ['Dr', 'Dr.', 'Mrs', 'Mr', 'Herr', 'Frau', 'Mme', 'M.', 'Sra.', 'Sr.'];
// Distinct: two participants under one safe identifier cannot be told apart on the way back.
const safeIdentifiers = ['CARE TEAM', 'SYN-1042', 'AI ASSISTANT', 'PT-ALPHA'];
const fillers = ['the', 'patient', 'slept', 'badly', 'and', 'was', 'seen', 'by', 'on', 'ward', 'with', 'bisoprolol 2.5/5/10 mg', 'glucose 5.4 6.1 7.8', 'hat', 'nimmt', 'avec', 'lundi', 'el', 'con', 'para'];
const separators = [' ', ', ', '. ', '\n', ' (', ') ', ': ', '; '];
// Two mentions of one person with nothing but a space between ("SATO, KENJI SATO, KENJI") read
// as other forms of the name than were written, so the way back, which restores one form per
// person, is measured with punctuation between mentions.
const afterName = [', ', '. ', ' (', ') ', ': ', '; ', ' and '];

interface Person extends RedactionParticipant {
  given: string;
  particle: string;
  surname: string;
}

const personArb = fc.record({
  given: fc.constantFrom(...givenNames),
  particle: fc.constantFrom(...particles),
  surname: fc.constantFrom(...surnames),
  nickname: fc.option(fc.constantFrom(...nicknames), { nil: undefined }),
  safe: fc.boolean(),
});

const peopleArb = fc
  .uniqueArray(personArb, { minLength: 1, maxLength: 4, selector: (p) => p.given })
  .filter((raw) => new Set(raw.map((p) => p.surname)).size === raw.length && new Set(raw.map((p) => p.nickname).filter(Boolean)).size === raw.filter((p) => p.nickname).length)
  .map((raw) =>
    raw.map((p, i): Person => ({
      given: p.given,
      particle: p.particle,
      surname: p.surname,
      canonicalName: [p.given, p.particle, p.surname].filter(Boolean).join(' '),
      ...(p.nickname ? { nickname: p.nickname } : {}),
      ...(p.safe ? { safeIdentifier: safeIdentifiers[i]! } : {}),
    })),
  );

const stripAccents = (s: string) => s.normalize('NFD').replace(/\p{M}/gu, '').replace(/ł/gu, 'l').replace(/ø/giu, 'o');
const typographic = (s: string) => s.replace(/'/gu, '\u2019').replace(/-/gu, '\u2011');
const surnameWithParticle = (p: Person) => [p.particle, p.surname].filter(Boolean).join(' ');

/** The forms a clinician writes a registered name in. */
const forms: ((p: Person, title: string) => string)[] = [
  (p) => p.canonicalName,
  (p, title) => `${title} ${surnameWithParticle(p)}`,
  (p) => `${surnameWithParticle(p).toUpperCase()}, ${p.given.toUpperCase()}`,
  (p) => `${surnameWithParticle(p)}, ${p.given}`,
  (p, title) => `${title} ${stripAccents(p.surname)}`,
  (p, title) => `${title} ${typographic(p.surname)}`,
  (p) => `${p.given}\n${surnameWithParticle(p)}`,
  (p, title) => `${title} ${p.given[0]}. ${p.surname}`,
  (p, title) => `${title} ${p.surname}'s`,
  (p) => `${p.given} ${p.surname.toUpperCase()}`,
  (p) => (p.nickname ? `${p.nickname} ${p.surname}` : p.given),
  (p) => p.nickname ?? p.given,
];

const identifierArb = fc.oneof(
  fc.constantFrom('j.doe@clinic.example.org', 'ward7@mail.example.com'),
  fc.tuple(fc.integer({ min: 1, max: 28 }), fc.constantFrom('mai', 'Sep', 'Januar', 'octubre'), fc.integer({ min: 1930, max: 2030 })).map(([d, m, y]) => `${d} ${m} ${y}`),
  fc.tuple(fc.integer({ min: 1990, max: 2030 }), fc.integer({ min: 1, max: 12 }), fc.integer({ min: 1, max: 28 })).map(([y, m, d]) => `${y}/${String(m).padStart(2, '0')}/${String(d).padStart(2, '0')}`),
  fc.tuple(fc.integer({ min: 10, max: 99 }), fc.integer({ min: 10, max: 99 }), fc.integer({ min: 10, max: 99 }), fc.integer({ min: 10, max: 99 })).map((g) => `01 ${g.join(' ')}`),
  fc.integer({ min: 10_000_000, max: 99_999_999 }).map((n) => `MRN ${n}X`),
);

interface Case {
  people: Person[];
  texts: string[];
}

/** With `oneForm`, each participant is written in one form (and title) throughout the request. */
function casesArb(oneForm: boolean) {
  return peopleArb.chain((people) =>
    fc.tuple(
      fc.array(fc.integer({ min: 0, max: forms.length - 1 }), { minLength: people.length, maxLength: people.length }),
      fc.constantFrom(...titles),
    ).chain(([fixedForms, fixedTitle]) => {
    const textArb = fc
      .tuple(
        fc.constantFrom(...titles),
        fc.array(
          fc.tuple(
            fc.oneof(
              { weight: 3, arbitrary: fc.constantFrom(...fillers).map((f) => ({ filler: f })) },
              { weight: 2, arbitrary: fc.tuple(fc.integer({ min: 0, max: people.length - 1 }), fc.integer({ min: 0, max: forms.length - 1 })).map(([person, form]) => ({ person, form })) },
              { weight: 1, arbitrary: identifierArb.map((id) => ({ filler: id })) },
            ),
            fc.constantFrom(...separators),
          ),
          { minLength: 1, maxLength: 20 },
        ),
      )
      .map(([title, parts]) =>
        parts
          .map(([part, sep]) => {
            if ('filler' in part) return part.filler + sep;
            const form = oneForm ? fixedForms[part.person]! : part.form;
            const name = forms[form]!(people[part.person]!, oneForm ? fixedTitle : title);
            return name + (oneForm && /^\s+$/u.test(sep) ? afterName[form % afterName.length]! : sep);
          })
          .join(''),
      );
    return fc.array(textArb, { minLength: 1, maxLength: 3 }).map((texts): Case => ({ people, texts }));
    }),
  );
}

const WORD = /[\p{L}\p{M}\p{Nd}]+(?:['’‑-][\p{L}\p{M}\p{Nd}]+)*/gu;

/** The folded name words of three or more letters a participant's name and nickname hold. */
function nameWords(p: Person): Set<string> {
  const words = new Set<string>();
  for (const part of `${p.given} ${p.surname} ${p.nickname ?? ''}`.matchAll(WORD)) {
    const folded = fold(part[0]);
    for (const piece of [folded, ...folded.split(/[-']/u)]) if (piece.replace(/[-']/gu, '').length >= 3) words.add(piece);
  }
  return words;
}

describe('properties over random texts with registered names in any form', () => {
  it('no name word of a participant survives in any form', () => {
    fc.assert(
      fc.property(casesArb(false), ({ people, texts }) => {
        const result = deidentifyAll(texts.map((content) => ({ content })), { participants: people, redactNicknames: true });
        for (const { content } of result.messages) {
          const left = new Set([...content.matchAll(WORD)].map((m) => fold(m[0])).flatMap((w) => [w, ...w.split(/[-']/u), w.replace(/'s$/u, '')]));
          for (const person of people) for (const word of nameWords(person)) expect(left.has(word), `${word} in ${JSON.stringify(content)}`).toBe(false);
        }
      }),
      { numRuns: 300 },
    );
  });

  it('re-identifying gives the input back where each participant is written in one form', () => {
    fc.assert(
      fc.property(casesArb(true), ({ people, texts }) => {
        // Every form of a participant shares one placeholder and the first form recorded is what
        // comes back; with one form per participant the way back is exact.
        const result = deidentifyAll(texts.map((content) => ({ content })), { participants: people, redactNicknames: true });
        result.messages.forEach(({ content }, i) => {
          expect(reidentifyText(content, result.redactions).toLowerCase()).toBe(texts[i]!.toLowerCase());
        });
      }),
      { numRuns: 300 },
    );
  });
});
