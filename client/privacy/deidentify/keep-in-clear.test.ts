import { describe, expect, it } from 'vitest';
import { deidentifyAll, deidentifyText, reidentifyText, type DeidentifyOptions } from '../deidentify.ts';

const mara = { canonicalName: 'Mara Lindqvist', nickname: 'Mara', safeIdentifier: 'SYN-1042' };
const options = (keep: Record<number, string[]>): DeidentifyOptions => ({
  participants: [mara],
  redactNicknames: true,
  memo: null,
  keepInClear: new Map(Object.entries(keep).map(([index, originals]) => [Number(index), originals])),
});

describe('finds kept in clear for one message', () => {
  const history = 'Her husband Emeka called from 020 7946 0958.';
  const newest = 'Mara Lindqvist says her husband Emeka will call from 020 7946 0958 or emeka@example.org.';

  it('leaves only that message\'s chosen finds as written; the same text elsewhere is still replaced', () => {
    const { messages, redactions } = deidentifyAll(
      [{ content: history }, { content: newest }],
      options({ 1: ['EMEKA', '020 7946 0958'] }),
    );
    expect(messages[0]!.content).toBe('Her husband [PERSON_1] called from [PHONE_1].');
    expect(messages[1]!.content).toBe('SYN-1042 says her husband Emeka will call from 020 7946 0958 or [EMAIL_1].');
    // What the first message replaced still reads back; nothing was recorded for what stayed in clear.
    expect(redactions.map((entry) => entry.original).sort()).toEqual(['020 7946 0958', 'Emeka', 'Mara Lindqvist', 'emeka@example.org']);
    expect(reidentifyText('[PERSON_1] and SYN-1042', redactions)).toBe('Emeka and Mara Lindqvist');
  });

  it('never keeps a participant\'s name in clear, whatever is asked', () => {
    const { text, redactions } = deidentifyText(newest, options({ 0: ['Mara Lindqvist', 'Mara', 'emeka'] }));
    expect(text).toBe('SYN-1042 says her husband Emeka will call from [PHONE_1] or [EMAIL_1].');
    expect(redactions.some((entry) => entry.kind === 'person-name')).toBe(false);
  });

  it('a kept person is no longer reported as someone to register, and numbering runs on without them', () => {
    const text = 'Dr. Kofi Boateng and her daughter Ama came.';
    const plain = deidentifyText(text, options({}));
    expect(plain.text).toBe('Dr. [PERSON_1] and her daughter [PERSON_2] came.');
    const kept = deidentifyText(text, options({ 0: ['Kofi Boateng'] }));
    expect(kept.text).toBe('Dr. Kofi Boateng and her daughter [PERSON_1] came.');
    expect(kept.unregisteredPeople).toEqual([{ original: 'Ama', placeholder: '[PERSON_1]', foundBy: 'cue' }]);
  });
});
