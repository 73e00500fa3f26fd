import { describe, expect, it } from 'vitest';
import { validateInquiryJson, type QuestionSetDefinition } from './validate.ts';

const options = (n: number) => Array.from({ length: n }, (_, i) => ({ label: `Option ${i + 1}` }));
const single = (prompt: string, extra: Record<string, unknown> = {}) => ({ kind: 'single', prompt, options: options(2), ...extra });
const questionsOf = (value: unknown) => (validateInquiryJson(value) as QuestionSetDefinition | null)?.questions ?? null;

describe('permission fences', () => {
  it('take defaults for labels and tone, and are always reversible', () => {
    expect(validateInquiryJson({ kind: 'permission', prompt: '  May I draft a referral?  ' })).toEqual({
      kind: 'permission',
      prompt: 'May I draft a referral?',
      acceptLabel: 'Accept',
      declineLabel: 'Decline',
      tone: 'default',
      reversible: true,
    });
  });

  it('keep their id, labels, danger tone and detail, each trimmed and cut to its limit', () => {
    const result = validateInquiryJson({
      kind: 'permission',
      id: ` ${'i'.repeat(70)} `,
      prompt: 'p'.repeat(300),
      accept: 'a'.repeat(30),
      decline: '  No thanks ',
      tone: 'danger',
      reversible: false,
      detail: 'd'.repeat(400),
    });
    expect(result).toMatchObject({
      id: 'i'.repeat(64),
      prompt: 'p'.repeat(240),
      acceptLabel: 'a'.repeat(24),
      declineLabel: 'No thanks',
      tone: 'danger',
      reversible: true,
      detail: 'd'.repeat(320),
    });
  });

  it('cut by characters, never through the middle of one', () => {
    const result = validateInquiryJson({ kind: 'permission', prompt: '🩺'.repeat(250) });
    expect(result).toMatchObject({ prompt: '🩺'.repeat(240) });
  });

  it.each([
    [5, 60],
    [59.6, 60],
    [90.4, 90],
    [999999, 86400],
    [-1, 60],
  ])('an expiry of %s seconds becomes %s', (requested, stored) => {
    expect(validateInquiryJson({ kind: 'permission', prompt: 'p', expiresInSeconds: requested })).toMatchObject({ expiresInSeconds: stored });
  });

  it.each([['soon'], [Infinity], [null]])('an expiry of %s is left out', (requested) => {
    expect(validateInquiryJson({ kind: 'permission', prompt: 'p', expiresInSeconds: requested })).not.toHaveProperty('expiresInSeconds');
  });

  it.each([
    ['blank optional fields', { kind: 'permission', prompt: 'p', accept: '  ', detail: 3, id: '' }, { acceptLabel: 'Accept' }],
    ['a tone other than danger', { kind: 'permission', prompt: 'p', tone: 'DANGER' }, { tone: 'default' }],
  ])('treat %s as absent', (_name, value, expected) => {
    const result = validateInquiryJson(value);
    expect(result).toMatchObject(expected);
    expect(result).not.toHaveProperty('detail');
    expect(result).not.toHaveProperty('id');
  });
});

describe('question fences', () => {
  it('a single question becomes a set of one, without a title', () => {
    expect(validateInquiryJson(single('Which night?', { title: 'Sleep', id: 'inq-sleep' }))).toEqual({
      kind: 'question-set',
      id: 'inq-sleep',
      questions: [
        {
          id: 'q-1',
          kind: 'single',
          prompt: 'Which night?',
          options: [
            { id: 'opt-1', label: 'Option 1' },
            { id: 'opt-2', label: 'Option 2' },
          ],
          allowOther: false,
        },
      ],
    });
  });

  it('options keep a detail and a recommendation only when exactly true; invalid ones are skipped', () => {
    const [question] = questionsOf({
      kind: 'single',
      prompt: 'Pick',
      allowOther: 'yes',
      options: [{ label: ' A ', detail: ' first ', recommended: true }, 'B', { label: '' }, { label: 'C', recommended: 'true' }, null],
    })!;
    expect(question!.options).toEqual([
      { id: 'opt-1', label: 'A', detail: 'first', recommended: true },
      { id: 'opt-2', label: 'C' },
    ]);
    expect(question!.allowOther).toBe(false);
  });

  it('nine valid options keep the first eight, numbered 1 to 8', () => {
    const [question] = questionsOf({ kind: 'single', prompt: 'Pick', options: options(9) })!;
    expect(question!.options.map((o) => o.id)).toEqual(['opt-1', 'opt-2', 'opt-3', 'opt-4', 'opt-5', 'opt-6', 'opt-7', 'opt-8']);
    expect(question!.options.at(-1)!.label).toBe('Option 8');
  });

  it.each([
    ['min 5 and max 3 of four options', { min: 5, max: 3 }, { minSelections: 3, maxSelections: 3 }],
    ['min below zero', { min: -2 }, { minSelections: 0 }],
    ['fractions are floored', { min: 1.9, max: 2.7 }, { minSelections: 1, maxSelections: 2 }],
    ['max above the options', { max: 12 }, { maxSelections: 4 }],
    ['numbers given as text', { min: '1', max: '2' }, {}],
  ])('a multi question with %s', (_name, limits, expected) => {
    const [question] = questionsOf({ kind: 'multi', prompt: 'Which?', options: options(4), ...limits })!;
    const { minSelections, maxSelections } = question!;
    expect({ ...(minSelections !== undefined ? { minSelections } : {}), ...(maxSelections !== undefined ? { maxSelections } : {}) }).toEqual(expected);
  });

  it.each([
    ['one valid option', { kind: 'single', prompt: 'p', options: [{ label: 'A' }, { label: ' ' }] }],
    ['options that are not a list', { kind: 'multi', prompt: 'p', options: { a: 1 } }],
    ['a blank prompt', { kind: 'single', prompt: '  ', options: options(2) }],
    ['a text question outside a set', { kind: 'text', prompt: 'p' }],
  ])('%s rejects the fence', (_name, value) => {
    expect(validateInquiryJson(value)).toBeNull();
  });
});

describe('question-set fences', () => {
  it('validate questions in order, skip invalid ones, allow text questions, and keep five', () => {
    const value = {
      kind: 'set',
      title: '  Intake ',
      questions: [
        single('One'),
        { kind: 'text', prompt: 'Two', options: options(3) },
        { kind: 'single', prompt: 'bad', options: [] },
        single('Three'),
        single('Four'),
        single('Five'),
        single('Six'),
      ],
    };
    const result = validateInquiryJson(value) as QuestionSetDefinition;
    expect(result.title).toBe('Intake');
    expect(result.questions.map((q) => [q.id, q.prompt, q.kind])).toEqual([
      ['q-1', 'One', 'single'],
      ['q-2', 'Two', 'text'],
      ['q-3', 'Three', 'single'],
      ['q-4', 'Four', 'single'],
      ['q-5', 'Five', 'single'],
    ]);
    expect(result.questions[1]).toMatchObject({ options: [], allowOther: true });
  });

  it.each([
    ['a permission element anywhere', { kind: 'set', questions: [single('a'), single('b'), { kind: 'permission', prompt: 'p' }] }],
    ['fewer than two valid questions', { kind: 'set', questions: [single('a'), { kind: 'single', prompt: 'b' }] }],
    ['questions that are not a list', { kind: 'set', questions: single('a') }],
  ])('%s rejects the set', (_name, value) => {
    expect(validateInquiryJson(value)).toBeNull();
  });
});

describe('anything else', () => {
  it.each([[null], [[]], ['text'], [42], [{ kind: 'poll', prompt: 'p' }], [{ prompt: 'p' }]])('%j is rejected', (value) => {
    expect(validateInquiryJson(value)).toBeNull();
  });
});
