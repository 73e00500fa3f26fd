import { describe, expect, it } from 'vitest';
import { projectTurnItem, type ConversationObject } from '../../../conversation/turns/projection.ts';
import { card } from '../../../boards/fixtures.test-support.ts';
import type { Inquiry, InquiryAnswer } from '../../../model/inquiry.ts';
import { canOpenSearch, findResults, findStatusText, stepResult } from './find.ts';

const objects = (...items: Parameters<typeof projectTurnItem>[0][]): ConversationObject[] => items.flatMap(projectTurnItem);

const question: Inquiry = {
  id: 'inq',
  turnId: 'a1',
  issuedAt: '2026-01-01T00:00:00.000Z',
  state: 'answered',
  kind: 'question-set',
  title: 'Before the visit',
  questions: [
    { id: 'q-1', kind: 'single', prompt: 'When?', options: [{ id: 'opt-1', label: 'Morning', detail: 'with breakfast' }, { id: 'opt-2', label: 'Evening' }], allowOther: true },
  ],
};
const answer: InquiryAnswer = {
  inquiryId: 'inq',
  disposition: 'answered',
  decidedAt: '2026-01-01T00:01:00.000Z',
  decidedBy: 'p',
  answers: [{ questionId: 'q-1', prompt: 'When?', selected: [], freeText: 'After the blood test', skipped: false }],
};

const thread = objects(
  card('u1', 'c', { turnId: 'u1', sequence: 1, authorRole: 'patient', content: 'My sleep is bad', blocks: [{ id: 'b1', type: 'text', text: 'My sleep is bad' }] }),
  card('a1', 'c', { turnId: 'a1', sequence: 2, authorRole: 'assistant', blocks: [{ id: 'inq', type: 'inquiry', inquiry: question }] }),
  card('u2', 'c', { turnId: 'u2', sequence: 3, authorRole: 'patient', blocks: [{ id: 'ans', type: 'inquiry-answer', answer }] }),
  card('u3', 'c', {
    turnId: 'u3',
    sequence: 4,
    authorRole: 'patient',
    blocks: [
      { id: 'm1', type: 'media', media: { id: 'x', type: 'file', url: '', name: 'Lab panel.pdf', detail: 'PDF · 2 pages', origin: 'local' } },
      { id: 'tomb', type: 'tombstone', deletionId: 'd1', nativeItemId: 'u3', originalBlocks: [], originalLabel: 'Message', deletedAt: '2026-01-01T00:00:00.000Z', deletedBy: 'x', recoverable: true },
    ],
  }),
  card('a2', 'c', {
    turnId: 'a2',
    sequence: 5,
    authorRole: 'assistant',
    toolRun: { id: 'run', workspaceId: 'c', toolId: 't', status: 'complete', purpose: 'Prepare a sleep diary', sanitizedArguments: {}, argumentHash: 'h' },
  }),
);

describe('find-in-chat', () => {
  it.each([
    ['matches case-insensitively after trimming', '  SLEEP ', ['u1', 'a2::tool::run']],
    ['finds a word only in an answered inquiry free text', 'blood', ['u2']],
    ['searches inquiry titles and option details', 'breakfast', ['a1']],
    ['searches media names and details', 'pages', ['u3::media::m1']],
    ['finds tombstones by their words', 'recovery', ['u3']],
    ['an empty query finds nothing', '   ', []],
  ])('%s', (_name, query, ids) => {
    expect(findResults(thread, query).map((result) => result.id)).toEqual(ids);
  });

  it('says what each result is', () => {
    expect(findResults(thread, 'sleep')).toEqual([
      { id: 'u1', title: 'My sleep is bad', detail: 'Current conversation' },
      { id: 'a2::tool::run', title: 'a2', detail: 'Prepare a sleep diary' },
    ]);
    expect(findResults(thread, 'lab')[0]).toEqual({ id: 'u3::media::m1', title: 'Lab panel.pdf', detail: 'PDF · 2 pages' });
    expect(findResults(thread, 'recovery')[0]).toEqual({ id: 'u3', title: 'Moved to recovery', detail: 'Restore available' });
  });

  it('steps wrap around both ways', () => {
    expect([stepResult(-1, 3, 1), stepResult(2, 3, 1), stepResult(0, 3, -1), stepResult(-1, 3, -1), stepResult(0, 0, 1)]).toEqual([0, 0, 2, 2, -1]);
  });

  it.each([
    [{ pending: true, query: 'x', count: 2, current: 0 }, 'Searching…'],
    [{ pending: false, query: ' ', count: 0, current: -1 }, 'Find in this chat'],
    [{ pending: false, query: 'x', count: 0, current: -1 }, 'No matches in this chat'],
    [{ pending: false, query: 'x', count: 3, current: 1 }, '2 of 3'],
  ])('status %j reads %s', (input, text) => {
    expect(findStatusText(input)).toBe(text);
  });

  it('refuses to open over anything else under way', () => {
    const calm = { conversationActive: true, search: 'closed' as const, messageFlying: false, importPending: false, switchRunning: false, spatialFocusOpen: false, reelOpen: false, composerMenuOpen: false };
    expect(canOpenSearch(calm)).toBe(true);
    expect(canOpenSearch({ ...calm, search: 'recovering' })).toBe(true);
    for (const busy of ['messageFlying', 'importPending', 'switchRunning', 'spatialFocusOpen', 'reelOpen', 'composerMenuOpen'] as const) {
      expect(canOpenSearch({ ...calm, [busy]: true })).toBe(false);
    }
    expect(canOpenSearch({ ...calm, search: 'open' })).toBe(false);
    expect(canOpenSearch({ ...calm, conversationActive: false })).toBe(false);
  });
});
