import { describe, expect, it } from 'vitest';
import { card } from '../../boards/fixtures.test-support.ts';
import type { InquiryAnswer } from '../../model/inquiry.ts';
import type { TombstoneBlock } from '../../model/turn.ts';
import type { Workspace } from '../../model/workspace.ts';
import { exportConversationMarkdown, exportFileName } from './markdown.ts';

const now = Date.parse('2026-08-14T09:00:00.000Z');
const workspace: Workspace = {
  id: 'chat-1',
  name: 'Sleep check-in',
  color: '#fff',
  kind: 'conversation',
  participants: [{ id: 'p', workspaceId: 'chat-1', canonicalName: 'Mara Lind', nickname: 'Mara', role: 'patient' }],
};
const tombstone = (id: string): TombstoneBlock => ({
  id: `tombstone-${id}`,
  type: 'tombstone',
  deletionId: id,
  nativeItemId: id,
  originalBlocks: [{ id: `${id}-old`, type: 'text', text: 'deleted words' }],
  originalLabel: 'Message',
  deletedAt: '2026-08-14T08:00:00.000Z',
  deletedBy: 'local-development-user',
  recoverable: true,
});
const answer: InquiryAnswer = {
  inquiryId: 'inq',
  disposition: 'answered',
  decidedAt: '2026-08-14T08:10:00.000Z',
  decidedBy: 'p',
  answers: [
    { questionId: 'q-1', prompt: 'When?', selected: [], skipped: true },
    { questionId: 'q-2', prompt: 'Which?', selected: [{ optionId: 'opt-1', label: 'A' }, { optionId: 'opt-2', label: 'B' }], freeText: 'ok', skipped: false },
  ],
};

describe('the conversation Markdown export', () => {
  it('writes each turn with its author, time, text, attachments and exchanges, and leaves out only turns of nothing but tombstones', () => {
    const items = [
      card('u1', 'chat-1', {
        sequence: 1,
        authorRole: 'patient',
        createdAt: '2026-08-14T08:05:42.000Z',
        content: 'old text the tombstone replaced',
        blocks: [
          { id: 't', type: 'text', text: 'Ask ' },
          { id: 'm', type: 'mention', participantId: 'p' },
          tombstone('d1'),
          { id: 'f', type: 'media', media: { id: 'x', type: 'file', url: '', name: 'diary.pdf', detail: 'PDF', origin: 'local' } },
        ],
      }),
      card('gone', 'chat-1', { sequence: 2, authorRole: 'assistant', content: 'deleted reply', blocks: [tombstone('d2')] }),
      card('a1', 'chat-1', {
        sequence: 3,
        authorRole: 'assistant',
        createdAt: 'not a time',
        blocks: [
          { id: 'x', type: 'text', text: 'Two questions.' },
          { id: 'inq', type: 'inquiry', inquiry: { id: 'inq', turnId: 'a1', issuedAt: '', state: 'answered', kind: 'question-set', title: 'Before the visit', questions: [] } },
        ],
      }),
      card('u2', 'chat-1', { sequence: 4, assignedTo: 'R', blocks: [{ id: 'ans', type: 'inquiry-answer', answer }] }),
      card('other', 'chat-2', { sequence: 5, authorRole: 'patient', content: 'elsewhere' }),
    ];
    const { filename, markdown } = exportConversationMarkdown(workspace, items, now);
    expect(filename).toBe('sleep-check-in-2026-08-14.md');
    expect(markdown).toBe(
      [
        '# Sleep check-in',
        '',
        '- Exported: 2026-08-14T09:00:00.000Z',
        '- Turns: 3',
        '',
        '---',
        '',
        '**You** — 2026-08-14 08:05',
        '',
        'Ask @Mara Lind',
        '',
        '- Attachment: diary.pdf — PDF',
        '',
        '---',
        '',
        '**Halvera One** — (no timestamp)',
        '',
        'Two questions.',
        '',
        '? Before the visit',
        '',
        '---',
        '',
        '**You** — 2026-01-01 00:00',
        '',
        '  -> When? — skipped',
        '  -> Which? — A · B · "ok"',
        '',
      ].join('\n'),
    );
  });

  it.each([
    ['Café notes', 'caf-notes-2026-08-14.md'],
    ['!!!', 'conversation-2026-08-14.md'],
    ['  Sleep -- check in  ', 'sleep-check-in-2026-08-14.md'],
  ])('names %j as %s', (name, file) => {
    expect(exportFileName(name, now)).toBe(file);
  });

  it('an empty conversation exports its header alone', () => {
    expect(exportConversationMarkdown(workspace, [], now).markdown).toBe('# Sleep check-in\n\n- Exported: 2026-08-14T09:00:00.000Z\n- Turns: 0\n');
  });
});
