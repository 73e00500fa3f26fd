import { expect, it } from 'vitest';
import { modulePagePerFile } from '../../../tests/support/module-page.ts';
import type * as Engine from './index.ts';

const modulePage = modulePagePerFile({ engine: '/client/privacy/deidentify/index.ts' });

it('in a real page the recogniser loads on demand, and until then the cue words stand for it', async () => {
  const result = await modulePage().evaluate(async () => {
    const { engine } = (window as unknown as { __modules: { engine: typeof Engine } }).__modules;
    const recogniser = engine.createPersonRecogniser();
    const options = { participants: [{ canonicalName: 'Adaeze Okafor' }], redactNicknames: true, recogniser };
    const text = 'Mrs Okafor and her husband Emeka; please ring Bethany Kerr.';
    const before = engine.deidentifyText(text, options).text;
    await recogniser.load();
    const after = engine.deidentifyText(text, options);
    return { before, after: after.text, people: after.unregisteredPeople.map((p) => p.foundBy) };
  });
  expect(result.before).toBe('Mrs [PERSON_1] and her husband [PERSON_2]; please ring Bethany Kerr.');
  expect(result.after).toBe('Mrs [PERSON_1] and her husband [PERSON_2]; please ring [PERSON_3].');
  expect(result.people).toEqual(['cue', 'recogniser']);
});
