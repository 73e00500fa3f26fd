import { describe, expect, it } from 'vitest';
import { createReplyParser, MALFORMED_INQUIRY_TEXT, supersedeUnfinished, type ParseReplyOptions } from './parse.ts';
import { splitReplySegments } from './segments.ts';
import type { RedactionEntry } from '../../privacy/deidentify.ts';
import type { PermissionInquiry, QuestionSetInquiry } from '../../model/inquiry.ts';

const now = Date.UTC(2025, 3, 1, 12, 0, 0);
const streaming: ParseReplyOptions = { now, terminal: false };
const terminal: ParseReplyOptions = { now, terminal: true };
const fence = (json: unknown) => `\`\`\`parley:inquiry\n${JSON.stringify(json)}\n\`\`\``;
const permission = { kind: 'permission', prompt: 'May I summarise [PERSON_1]?', detail: 'Uses [EMAIL_1]', expiresInSeconds: 120 };
const redactions: RedactionEntry[] = [
  { kind: 'participant-name', original: 'Mara Lindqvist', placeholder: '[PERSON_1]' },
  { kind: 'email', original: 'mara@clinic.org', placeholder: '[EMAIL_1]' },
];

describe('splitting reply text', () => {
  it.each([
    ['plain text stays one segment', 'a\nb', [{ kind: 'text', text: 'a\nb' }], false],
    [
      'a closed fence sits between two text segments',
      'a\n```parley:inquiry  \n{"x":1}\n```\t\nb',
      [{ kind: 'text', text: 'a\n' }, { kind: 'fence', raw: '{"x":1}', closed: true }, { kind: 'text', text: 'b' }],
      false,
    ],
    [
      'a tag line as the last line is an empty unclosed fence',
      'a\n```parley:inquiry',
      [{ kind: 'text', text: 'a\n' }, { kind: 'fence', raw: '', closed: false }],
      true,
    ],
    [
      'text ending inside a fence keeps its last line in the fence',
      '```parley:inquiry\n{"kind":\n"perm',
      [{ kind: 'text', text: '' }, { kind: 'fence', raw: '{"kind":\n"perm', closed: false }],
      true,
    ],
    [
      'an indented tag line and other code fences are text',
      ' ```parley:inquiry\n```js\nx\n```\nend',
      [{ kind: 'text', text: ' ```parley:inquiry\n```js\nx\n```\nend' }],
      false,
    ],
  ])('%s', (_name, text, segments, pending) => {
    const split = splitReplySegments(text);
    expect(split.segments).toEqual(segments);
    expect(split.endsInPendingDirective).toBe(pending);
  });

  it.each(['`', '```', '```parley', '```parley:inquir', '```parley:inq   '])('a last line %j that may grow into the tag is held back', (last) => {
    const split = splitReplySegments(`Intro\n${last}`);
    expect(split).toEqual({ segments: [{ kind: 'text', text: 'Intro\n' }], endsInPendingDirective: true, heldBack: last });
  });

  it.each(['``x', '   ', '``` parley', 'a`'])('a last line %j is text', (last) => {
    expect(splitReplySegments(`Intro\n${last}`).heldBack).toBeNull();
  });
});

describe('parsing reply text', () => {
  it('text segments become trimmed text blocks with their placeholders restored', () => {
    const parser = createReplyParser();
    const result = parser.parse('t1', '  Hello [PERSON_1],\n\nwrite to [EMAIL_1].  ', { ...terminal, redactions });
    expect(result.blocks).toEqual([{ id: 't1-seg-0', type: 'text', text: 'Hello Mara Lindqvist,\n\nwrite to mara@clinic.org.' }]);
    expect(result.visibleText).toBe('Hello Mara Lindqvist,\n\nwrite to mara@clinic.org.');
  });

  it('a link keeps its placeholders in the address and shows the name in its text', () => {
    const result = createReplyParser().parse('t1', 'Write to [[PERSON_1]](mailto:[EMAIL_1]).', { ...terminal, redactions });
    expect(result.visibleText).toBe('Write to [Mara Lindqvist](mailto:[EMAIL_1]).');
  });

  it('without a redaction list the texts are used as they came', () => {
    const result = createReplyParser().parse('t1', 'Dear [PERSON_1]', terminal);
    expect(result.visibleText).toBe('Dear [PERSON_1]');
  });

  it('a valid fence becomes a pending inquiry with every text field restored', () => {
    const set = {
      kind: 'set',
      title: 'About [PERSON_1]',
      questions: [
        { kind: 'single', prompt: 'Is [EMAIL_1] current?', options: [{ label: 'Yes, [EMAIL_1]', detail: 'for [PERSON_1]' }, { label: 'No' }] },
        { kind: 'text', prompt: 'Anything for [PERSON_1]?' },
      ],
    };
    const text = `Before\n${fence(permission)}\nBetween\n${fence(set)}\nAfter`;
    const result = createReplyParser().parse('t1', text, { ...terminal, redactions });
    expect(result.blocks.map((b) => [b.id, b.type])).toEqual([
      ['t1-seg-0', 'text'],
      ['t1-inq-1', 'inquiry'],
      ['t1-seg-2', 'text'],
      ['t1-inq-2', 'inquiry'],
      ['t1-seg-4', 'text'],
    ]);
    const [asked, questions] = result.inquiries as [PermissionInquiry, QuestionSetInquiry];
    expect(asked).toMatchObject({
      id: 't1-inq-1',
      turnId: 't1',
      issuedAt: '2025-04-01T12:00:00.000Z',
      state: 'pending',
      prompt: 'May I summarise Mara Lindqvist?',
      detail: 'Uses mara@clinic.org',
      expiresAt: '2025-04-01T12:02:00.000Z',
    });
    expect(questions.title).toBe('About Mara Lindqvist');
    expect(questions.questions[0]).toMatchObject({
      prompt: 'Is mara@clinic.org current?',
      options: [{ label: 'Yes, mara@clinic.org', detail: 'for Mara Lindqvist' }, { label: 'No' }],
    });
    expect(questions.questions[1]!.prompt).toBe('Anything for Mara Lindqvist?');
    expect(result.visibleText).toBe('Before\nBetween\nAfter');
    expect(result.malformedInquiries).toBe(0);
  });

  it('an inquiry with its own id keeps it as its block id', () => {
    const result = createReplyParser().parse('t1', fence({ ...permission, id: 'consent-1' }), terminal);
    expect(result.blocks).toEqual([expect.objectContaining({ id: 'consent-1', type: 'inquiry' })]);
  });

  it.each([
    ['invalid JSON', '```parley:inquiry\n{kind: permission}\n```'],
    ['a wrong shape', fence({ kind: 'single', prompt: 'p', options: [{ label: 'only one' }] })],
    ['an unclosed fence', '```parley:inquiry\n{"kind":"permission","prompt":"p"}'],
  ])('%s shows nothing while streaming and the fixed sentence when the reply completes', (_name, body) => {
    const text = `Intro\n${body}`;
    const live = createReplyParser().parse('t1', text, streaming);
    expect(live.blocks).toEqual([{ id: 't1-seg-0', type: 'text', text: 'Intro' }]);
    const done = createReplyParser().parse('t1', text, terminal);
    expect(done.blocks).toEqual([
      { id: 't1-seg-0', type: 'text', text: 'Intro' },
      { id: 't1-seg-1', type: 'text', text: MALFORMED_INQUIRY_TEXT },
    ]);
    expect(done.visibleText).toBe(`Intro\n${MALFORMED_INQUIRY_TEXT}`);
    expect(done.malformedInquiries).toBe(1);
  });

  it('a closed but invalid fence counts as malformed while streaming too; an open one does not', () => {
    expect(createReplyParser().parse('t', '```parley:inquiry\n[]\n```', streaming).malformedInquiries).toBe(1);
    expect(createReplyParser().parse('t', '```parley:inquiry\n{', streaming).malformedInquiries).toBe(0);
  });

  it('a held-back last line is hidden while streaming and shown when the reply completes', () => {
    const text = 'Here it is\n```';
    expect(createReplyParser().parse('t1', text, streaming).visibleText).toBe('Here it is');
    const done = createReplyParser().parse('t1', text, terminal);
    expect(done.blocks).toEqual([
      { id: 't1-seg-0', type: 'text', text: 'Here it is' },
      { id: 't1-seg-1', type: 'text', text: '```' },
    ]);
  });

  it('a tag line arriving in pieces never flashes on screen', () => {
    const full = `Let me ask.\n${fence(permission)}\nThanks.`;
    const parser = createReplyParser();
    for (let cut = 0; cut <= full.length; cut += 1) {
      const { visibleText, inquiries } = parser.parse('t1', full.slice(0, cut), streaming);
      expect(visibleText).not.toContain('`');
      expect(visibleText).not.toContain('parley');
      expect(visibleText).not.toContain('{');
      expect(inquiries.length).toBe(cut >= full.indexOf('\nThanks') ? 1 : 0);
    }
  });

  it('two fences without ids are numbered 1 and 2 in reply order', () => {
    const result = createReplyParser().parse('turn-x', `${fence(permission)}\n${fence(permission)}`, terminal);
    expect(result.inquiries.map((i) => i.id)).toEqual(['turn-x-inq-1', 'turn-x-inq-2']);
  });

  it('an unfinished reply settles its pending inquiries as superseded', () => {
    const parsed = createReplyParser().parse('t1', `Intro\n${fence(permission)}`, streaming);
    const settled = supersedeUnfinished(parsed);
    expect(settled.inquiries.map((i) => i.state)).toEqual(['superseded']);
    expect(settled.blocks[1]).toMatchObject({ type: 'inquiry', inquiry: { state: 'superseded' } });
  });
});

describe('block identity across parses', () => {
  it('an unchanged text block is the same object in the next parse; a changed one is new', () => {
    const parser = createReplyParser();
    const first = parser.parse('t1', `Intro\n${fence(permission)}\nTail`, streaming);
    const second = parser.parse('t1', `Intro\n${fence(permission)}\nTail grows`, streaming);
    expect(second.blocks[0]).toBe(first.blocks[0]);
    expect(second.blocks[2]).not.toBe(first.blocks[2]);
    expect(second.blocks[2]).toMatchObject({ text: 'Tail grows' });
  });

  it('a segment that restores to the same text is still the same object under a new list', () => {
    const parser = createReplyParser();
    const first = parser.parse('t1', 'Dear [PERSON_1]\n```', { ...streaming, redactions });
    const second = parser.parse('t1', 'Dear [PERSON_1]\n```par', { ...streaming, redactions: [...redactions] });
    expect(second.blocks[0]).toBe(first.blocks[0]);
  });

  it('only the four most recently parsed turns are remembered', () => {
    const parser = createReplyParser();
    const blockOf = (turn: string) => parser.parse(turn, 'Same text', streaming).blocks[0];
    const kept = blockOf('a');
    ['b', 'c', 'd'].forEach(blockOf);
    expect(blockOf('a')).toBe(kept);
    ['b', 'c', 'd', 'e'].forEach(blockOf);
    expect(blockOf('a')).not.toBe(kept);
  });
});
