import { describe, expect, it } from 'vitest';
import { createDetectionMemo, createPersonRecogniser, deidentifyAll, deidentifyText } from './index.ts';

const none = { participants: [], redactNicknames: true };

describe('people who are no participant, found by cue words before anything is loaded', () => {
  it.each([
    ['with her husband Emeka. Son Joris de Vries will collect', 'with her husband [PERSON_1]. Son [PERSON_2] will collect'],
    ['Her GP, Dr Rachel Whitfield, and Dr. Kofi Boateng agree', 'Her GP, Dr [PERSON_1], and Dr. [PERSON_2] agree'],
    ['Die Tochter, Frau Sabine Keller, und Hausarzt Dr. med. Wolfgang Brenner', 'Die Tochter, Frau [PERSON_1], und Hausarzt Dr. med. [PERSON_2]'],
    ["Sa fille, Mme Claire Martin, l'accompagne; son fils Minh a appelé", "Sa fille, Mme [PERSON_1], l'accompagne; son fils [PERSON_2] a appelé"],
    ['Su hijo Javier la acompaña; la Dra. Elena Navarro; Doña Carmen', 'Su hijo [PERSON_1] la acompaña; la Dra. [PERSON_2]; Doña [PERSON_3]'],
    ['sa sœur Odile, 06 45 87 21 09', 'sa sœur [PERSON_1], [PHONE_1]'],
  ])('%s', (text, out) => expect(deidentifyText(text, none).text).toBe(out));

  it.each([
    ['the GP practice called; her husband is well', 'a cue word with no name after it'],
    ['Son INR cible est 2-3. Le chat de la voisine. Poids 24 kg', 'a sentence ending after a cue word'],
    ['Dr. ECG review; Sister ward', 'acronyms and ordinary words'],
  ])('%s stays: %s', (text) => expect(deidentifyText(text, none).text).toBe(text));

  it('a participant is never reported as a stranger, and each stranger is reported once', () => {
    const result = deidentifyAll([{ content: 'Dr. Mehta and Dr. Boateng' }, { content: 'Dr. Boateng again' }], {
      participants: [{ canonicalName: 'Anil Mehta' }],
      redactNicknames: true,
    });
    expect(result.messages.map((m) => m.content)).toEqual(['Dr. [PERSON_1] and Dr. [PERSON_2]', 'Dr. [PERSON_2] again']);
    expect(result.unregisteredPeople).toEqual([{ original: 'Boateng', placeholder: '[PERSON_2]', foundBy: 'cue' }]);
  });
});

describe('the recogniser', () => {
  const text = 'Please ring Bethany Kerr about the visit.';

  it('finds nothing before it is loaded, then the names no cue word announces', async () => {
    const recogniser = createPersonRecogniser();
    expect(recogniser.find(text)).toBeNull();
    expect(deidentifyText(text, { ...none, recogniser }).text).toBe(text);
    await recogniser.load();
    const result = deidentifyText(text, { ...none, recogniser });
    expect(result.text).toBe('Please ring [PERSON_1] about the visit.');
    expect(result.unregisteredPeople).toEqual([{ original: 'Bethany Kerr', placeholder: '[PERSON_1]', foundBy: 'recogniser' }]);
  });

  it('is imported once, however often it is asked to load', async () => {
    let imports = 0;
    const recogniser = createPersonRecogniser({
      importLibrary: async () => {
        imports += 1;
        return (await import('compromise')).default as never;
      },
    });
    await Promise.all([recogniser.load(), recogniser.load()]);
    await recogniser.load();
    expect(imports).toBe(1);
  });

  it('keeps capitalised nouns it cannot place out of the text it replaces', async () => {
    const recogniser = createPersonRecogniser();
    await recogniser.load();
    const german = 'Frau wurde nach laparoskopischer Cholezystektomie entlassen. Gez. Station 4';
    expect(deidentifyText(german, { ...none, recogniser }).text).toBe(german);
  });
});

describe('the memo of what was found', () => {
  it('is read afresh when the participants change or the recogniser arrives', async () => {
    const memo = createDetectionMemo();
    const recogniser = createPersonRecogniser();
    const text = 'Bethany Kerr saw Ann Lee';
    const withAnn = { participants: [{ canonicalName: 'Ann Lee' }], redactNicknames: true, memo, recogniser };
    expect(deidentifyText(text, withAnn).text).toBe('Bethany Kerr saw [PERSON_1]');
    expect(deidentifyText(text, { ...withAnn, participants: [] }).text).toBe(text);
    await recogniser.load();
    expect(deidentifyText(text, withAnn).text).toBe('[PERSON_2] saw [PERSON_1]');
  });
});

describe('long texts of one repeated piece', () => {
  // Each of these once cost seconds to a minute (a scan from every position); a freeze here
  // would stall every prompt, so each must be read in one pass.
  it.each([
    ['stacked titles', 'Dr '.repeat(30_000)],
    ['a run of spaces', `${' '.repeat(100_000)}x`],
    ['a hyphenated chain', `${'Ab-'.repeat(30_000)}Hospital`],
  ])('%s', (_name, text) => {
    expect(deidentifyText(text, { participants: [{ canonicalName: 'Aa Bb' }], redactNicknames: true, memo: null }).text).toBe(text);
  });
});

describe('a person found once', () => {
  it('is replaced wherever the request names them again, with or without the cue word', () => {
    const result = deidentifyAll(
      [{ content: 'She came with her husband Emeka Obi.' }, { content: 'Emeka says she sleeps badly; Mr Obi agrees. Emeka will call.' }],
      none,
    );
    const sent = result.messages.map((m) => m.content).join('\n');
    expect(sent).not.toMatch(/Emeka|Obi/);
    expect(result.messages[0]!.content).toBe('She came with her husband [PERSON_1].');
  });

  it('leaves the ordinary words of a found name alone where they are words', () => {
    const result = deidentifyAll([{ content: 'Her son Will Rivers visited.' }, { content: 'She will call tomorrow; Rivers rang.' }], none);
    expect(result.messages[1]!.content).toBe('She will call tomorrow; [PERSON_2] rang.');
  });
});
