import { describe, expect, it } from 'vitest';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { CONFIRM_LABEL, deriveTemplateDraft, NO_STEPS, REPLAY_LABEL, UNTITLED } from './derive.ts';
import { FALLBACK_PARAMETER, offeredParameters } from './offer.ts';
import { clipText, firstSentence, humaniseKey, stableId } from './text.ts';
import { approval, CONVERSATION, textItem, toolRun } from './templates.test-support.ts';

const source = (name = 'Sleep review') => ({ id: CONVERSATION, name });
const labels = (items: VerevuruzItem[]) => deriveTemplateDraft(source(), items).candidateParameters.map((p) => [p.label, p.kind, p.fixedValue]);

describe('the text rules', () => {
  it.each([
    ['  short  ', 10, 'short'],
    ['abcdef', 6, 'abcdef'],
    ['abcdef', 4, 'abc…'],
    // The cut's trailing space goes before the mark.
    ['ab   cdef', 4, 'ab…'],
    // A character outside the basic plane is never cut in half.
    ['😀😀😀😀', 3, '😀😀…'],
  ])('clipText(%j, %i) is %j', (text, limit, clipped) => expect(clipText(text, limit)).toBe(clipped));

  it.each([
    ['Slept badly. Woke at three.', 'Slept badly.'],
    ['Readings of 3.5 mmol. Then more.', 'Readings of 3.5 mmol.'],
    ['Why? Because.', 'Why?'],
    ['  No ending at all  ', 'No ending at all'],
    ['Ends here!', 'Ends here!'],
  ])('firstSentence(%j) is %j', (text, sentence) => expect(firstSentence(text)).toBe(sentence));

  it.each([
    ['doseAmount', 'Dose amount'],
    ['dose_amount', 'Dose amount'],
    ['dose--amount__unit', 'Dose amount unit'],
    ['bp2Reading', 'Bp2 reading'],
    ['__', '__'],
  ])('humaniseKey(%j) is %j', (key, label) => expect(humaniseKey(key)).toBe(label));

  it('stableId is 32-bit FNV-1a in base 36: the same seed gives the same id, another seed another', () => {
    // The published FNV-1a vectors: "" hashes to the offset basis, "a" to 0xe40c292c.
    expect(stableId('skill', '')).toBe(`skill-${(2166136261).toString(36)}`);
    expect(stableId('skill', 'a')).toBe(`skill-${0xe40c292c.toString(36)}`);
    const seed = (name: string, ms: number) => `${CONVERSATION}-${name}-${ms}`;
    expect(stableId('skill', seed('Sleep review', 1000))).toBe(stableId('skill', seed('Sleep review', 1000)));
    const others = [seed('Sleep review', 1001), seed('Sleep reviews', 1000), `chat-other-Sleep review-1000`].map((s) => stableId('skill', s));
    expect(new Set([stableId('skill', seed('Sleep review', 1000)), ...others]).size).toBe(4);
  });
});

describe('deriving a template draft', () => {
  it('takes steps in sequence order (missing counts as 0): tool runs, approvals and the first sentence of each reply', () => {
    const items = [
      textItem('a-2', 'assistant', 'Here is the brief. It covers two weeks.', { sequence: 4 }),
      textItem('u-1', 'patient', 'Prepare the visit brief.', { sequence: 1 }),
      textItem('a-1', 'assistant', 'I can do that.', { sequence: 2, toolRun: toolRun('run-1', {}), approval: approval('run-1') }),
      textItem('a-0', 'assistant', 'Hello again.'),
    ];
    expect(deriveTemplateDraft(source(), items).steps).toEqual([
      'Respond: Hello again.',
      'Run visit-brief: Prepare a visit brief',
      "Confirm: Mara's visit brief",
      'Respond: I can do that.',
      'Respond: Here is the brief.',
    ]);
  });

  it('clips each step to 140 and gives the single fallback step when nothing is distinguishable', () => {
    const long = textItem('a-1', 'assistant', `${'x'.repeat(300)}. Then more.`);
    expect(deriveTemplateDraft(source(), [long]).steps).toEqual([`Respond: ${'x'.repeat(130)}…`]);
    const quiet = deriveTemplateDraft(source(), [textItem('u-1', 'patient', 'Just me talking.')]);
    expect(quiet.steps).toEqual([NO_STEPS]);
    expect(quiet.summary).toBe('Repeats 1 step from this conversation.');
  });

  // Turns moved to recovery keep their old content beside the tombstone, and the client's own
  // offer is its own parent: neither is something that happened in the conversation.
  it('leaves out replies moved to recovery and an earlier template offer', () => {
    const superseded = textItem('a-old', 'assistant', 'An answer that was regenerated.', {
      sequence: 2,
      blocks: [{ id: 'tomb', type: 'tombstone', deletionId: 'd', nativeItemId: 'a-old', originalBlocks: [], originalLabel: 'Answer', deletedAt: '', deletedBy: 'x', recoverable: true }],
    });
    const offer = textItem('turn-offer', 'assistant', 'Let\'s turn "Sleep review" into something you can run again.', { sequence: 3, parentTurnId: 'turn-offer' });
    const kept = textItem('a-new', 'assistant', 'The answer that stands.', { sequence: 4 });
    const draft = deriveTemplateDraft(source(), [superseded, offer, kept]);
    expect(draft.steps).toEqual(['Respond: The answer that stands.']);
    expect(draft.summary).toBe('The answer that stands.');
  });

  it.each([
    ['the conversation name, clipped to 80', 'N'.repeat(100), [], `${'N'.repeat(79)}…`],
    ['the first sentence of the first text item when the name is blank', '   ', [textItem('u-1', 'patient', 'Check my sleep. Please.')], 'Check my sleep.'],
    ['"Untitled conversation" with no text either', '', [], UNTITLED],
  ])('names the draft with %s', (_label, name, items, expected) => {
    expect(deriveTemplateDraft(source(name), items).name).toBe(expected);
  });

  it('summarises with the first reply sentence, clipped to 200, else the step count', () => {
    expect(deriveTemplateDraft(source(), [textItem('a-1', 'assistant', `${'x'.repeat(300)}`)]).summary).toBe(`${'x'.repeat(199)}…`);
    const runs = [textItem('u-1', 'patient', 'Go.', { toolRun: toolRun('r1', {}) }), textItem('u-2', 'patient', 'Again.', { toolRun: toolRun('r2', {}) })];
    expect(deriveTemplateDraft(source(), runs).summary).toBe('Repeats 2 steps from this conversation.');
  });

  it('offers replay ("Yes") and confirmation ("Yes" only with an approval) with ids seeded by the conversation', () => {
    expect(labels([])).toEqual([
      [REPLAY_LABEL, 'single', 'Yes'],
      [CONFIRM_LABEL, 'single', 'No'],
    ]);
    expect(labels([textItem('a-1', 'assistant', 'Ok.', { toolRun: toolRun('r1', {}), approval: approval('r1') })])[1]).toEqual([CONFIRM_LABEL, 'single', 'Yes']);
    const [replay, confirm] = deriveTemplateDraft(source(), []).candidateParameters;
    expect(replay).toMatchObject({ id: stableId('skill-param', `${CONVERSATION}-steps-fidelity`), options: [{ id: 'yes', label: 'Yes' }, { id: 'no', label: 'No' }] });
    expect(confirm!.id).toBe(stableId('skill-param', `${CONVERSATION}-confirmation`));
  });

  it('takes at most three argument parameters, skipping a repeated label, each typed by its value', () => {
    const first = toolRun('r1', { doseAmount: 5, dose_amount: 6, includeHistory: false });
    const second = toolRun('r2', { tags: ['bp', 'sleep', 3], window: { days: 7 }, note: 'never reached' });
    const items = [textItem('a-1', 'assistant', 'One.', { toolRun: first }), textItem('a-2', 'assistant', 'Two.', { toolRun: second })];
    expect(labels(items).slice(2)).toEqual([
      ['Dose amount', 'text', '5'],
      ['Include history', 'single', 'No'],
      ['Tags', 'text', 'bp, sleep, 3'],
    ]);
    expect(deriveTemplateDraft(source(), items).candidateParameters[2]!.id).toBe(stableId('skill-param', `${CONVERSATION}-r1-doseAmount`));
    const objects = labels([textItem('a-1', 'assistant', 'One.', { toolRun: toolRun('r1', { window: { days: 7 }, count: null }) })]).slice(2);
    expect(objects).toEqual([
      ['Window', 'text', '{"days":7}'],
      ['Count', 'text', 'null'],
    ]);
  });

  it('pads the offered parameters to two with the fallback and never offers more than five', () => {
    const one = { candidateParameters: deriveTemplateDraft(source(), []).candidateParameters.slice(0, 1) };
    expect(offeredParameters(one).map((p) => [p.id, p.label, p.fixedValue])).toEqual([
      [one.candidateParameters[0]!.id, REPLAY_LABEL, 'Yes'],
      [FALLBACK_PARAMETER.id, 'Run this template unattended', 'No'],
    ]);
    expect(offeredParameters({ candidateParameters: [] }).map((p) => p.id)).toEqual([FALLBACK_PARAMETER.id]);
    const many = deriveTemplateDraft(source(), [textItem('a-1', 'assistant', 'One.', { toolRun: toolRun('r1', { a: 1, b: 2, c: 3, d: 4 }) })]);
    expect([many.candidateParameters.length, offeredParameters(many).length]).toEqual([5, 5]);
  });
});
