import { describe, expect, it } from 'vitest';
import { deidentifyAll, deidentifyText, reidentifyText } from './index.ts';
import type { RedactionParticipant } from './types.ts';

const run = (text: string, participants: RedactionParticipant[], redactNicknames = true) =>
  deidentifyText(text, { participants, redactNicknames }).text;

describe('every form of a registered name is that one participant', () => {
  it.each([
    ['the surname alone, after a title', 'Adaeze Okafor', 'Seen Mrs Okafor today', 'Seen Mrs [PERSON_1] today'],
    ['a title written differently', 'Dr. Anil Mehta', 'Dr Anil Mehta called', 'Dr [PERSON_1] called'],
    ['inverted, in capitals', 'Kenji Sato', 'SATO, KENJI - 67M', '[PERSON_1] - 67M'],
    ['inverted, mixed case', 'Fiona McIntyre', 'consent by McIntyre, Fiona.', 'consent by [PERSON_1].'],
    ['with its particles', 'Pieter van den Broek', 'Mr Van den Broek, Pieter', 'Mr [PERSON_1]'],
    ['with particles broken across a line', 'Gisela von der Heyden', 'Frau von der\nHeyden hat', 'Frau [PERSON_1] hat'],
    ['accents dropped', 'Zofia Kowałczyk', 'about Kowalczyk again', 'about [PERSON_1] again'],
    ['accents added', 'Gaelle Moreau', 'Mme Gaëlle Moreau', 'Mme [PERSON_1]'],
    ['umlauts spelled out', 'Elfriede Krüger', 'Frau Krueger und KRÜGER', 'Frau [PERSON_1] und [PERSON_1]'],
    ['spelled-out umlauts read back', 'Ayse Oeztuerk', 'Frau Öztürk', 'Frau [PERSON_1]'],
    ['a typographic apostrophe', "Siobhán O'Reilly", 'Ms O’Reilly', 'Ms [PERSON_1]'],
    ['a non-breaking hyphen', 'Oluwaseun Adebayo-Harris', 'for Adebayo\u2011Harris', 'for [PERSON_1]'],
    ['one half of a double name', 'Hannelore Müller-Lüdenscheidt', 'Frau Müller kam', 'Frau [PERSON_1] kam'],
    ['an initial and the surname', 'Lucy Harrowgate', 'Signed: Dr L. Harrowgate', 'Signed: Dr [PERSON_1]'],
    ['the English genitive keeps its ending', 'Robert Lindgren', "Lindgren's spirometry", "[PERSON_1]'s spirometry"],
    ['the German genitive goes with the name', 'Theresa Bauer', 'Frau Bauers Hausärztin', 'Frau [PERSON_1] Hausärztin'],
    ['any letter case of a word that is no ordinary word', 'Kenji Sato', 'spoke to sato', 'spoke to [PERSON_1]'],
  ])('%s', (_name, canonicalName, text, out) => {
    expect(run(text, [{ canonicalName }])).toBe(out);
  });

  it('the surname beside a replaced nickname goes with it, under the one placeholder', () => {
    const result = deidentifyText('Bobby Lindgren says Bobby slept', { participants: [{ canonicalName: 'Robert Lindgren', nickname: 'Bobby' }], redactNicknames: true });
    expect(result.text).toBe('[PERSON_1] says [PERSON_1] slept');
  });

  it('a participant with a safe identifier is that identifier in every form', () => {
    expect(run('Dr Mehta and Anil Mehta', [{ canonicalName: 'Dr. Anil Mehta', safeIdentifier: 'CARE TEAM' }])).toBe('Dr CARE TEAM and CARE TEAM');
  });

  it('two participants keep two placeholders across the messages of a request', () => {
    const people = [{ canonicalName: 'Kenji Sato' }, { canonicalName: 'Fiona McIntyre' }];
    const result = deidentifyAll([{ content: 'Kenji Sato and McIntyre' }, { content: 'SATO then Fiona' }], { participants: people, redactNicknames: true });
    expect(result.messages.map((m) => m.content)).toEqual(['[PERSON_1] and [PERSON_2]', '[PERSON_1] then [PERSON_2]']);
    expect(reidentifyText(result.messages[1]!.content, result.redactions)).toBe('Kenji Sato then McIntyre');
  });

  it('a text continuing a prior list keeps each participant’s placeholder for a new form', () => {
    const options = { participants: [{ canonicalName: 'Ann Lee' }, { canonicalName: 'Kenji Sato' }], redactNicknames: true };
    const first = deidentifyText('Ann Lee and Mr Sato', options);
    expect(first.text).toBe('[PERSON_1] and Mr [PERSON_2]');
    expect(deidentifyText('Kenji SATO', options, first.redactions).text).toBe('[PERSON_2]');
  });
});

describe('a name word that is an ordinary word is a name only where the text writes it as one', () => {
  const will = [{ canonicalName: 'William Achterberg', nickname: 'Will' }];
  const may = [{ canonicalName: 'Maybelle Forsyth', nickname: 'May' }];
  const max = [{ canonicalName: 'Maximilian Vogel', nickname: 'Max' }];
  const art = [{ canonicalName: 'Arthur Penhaligon', nickname: 'Art' }];
  it.each([
    [will, 'She will need a cath', 'She will need a cath'],
    [will, 'Will is 58 and will need a cath', '[PERSON_1] is 58 and will need a cath'],
    [will, 'I saw Will yesterday', 'I saw [PERSON_1] yesterday'],
    [may, 'She may be agitated since 9 May', 'She may be agitated since [DATE_1]'],
    [may, 'May Forsyth may be agitated', '[PERSON_1] may be agitated'],
    [may, 'Since May she sleeps badly', 'Since May she sleeps badly'],
    [max, 'metformin 1 g bd, max dose reached. Max. Schmerz nach dem Essen', 'metformin 1 g bd, max dose reached. Max. Schmerz nach dem Essen'],
    [max, 'Can you check interactions for Max?', 'Can you check interactions for [PERSON_1]?'],
    [max, 'Herr Vogel sah einen Vogel', 'Herr [PERSON_1] sah einen Vogel'],
    [art, 'Art therapy session. State of the art care.', 'Art therapy session. State of the art care.'],
    [art, 'Art engaged well today', '[PERSON_1] engaged well today'],
    [art, 'Die Art der Behandlung', 'Die Art der Behandlung'],
  ])('%#: %s', (people, text, out) => {
    expect(run(text, people)).toBe(out);
  });
});
