import { describe, expect, it } from 'vitest';
import type { Block, GenerationStatus } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { conversationDisplay, faultNotice, lifecycleMark, offersEdit, offersRegenerate, retryAnnouncement } from './failures.ts';

const at = '2026-01-01T00:00:00.000Z';
const text = (id: string, value: string): Block => ({ id, type: 'text', text: value });
const tombstone = (id: string, nativeItemId: string, original: Block[]): Block => ({
  id: `tombstone-${id}`,
  type: 'tombstone',
  deletionId: id,
  nativeItemId,
  originalBlocks: original,
  originalLabel: 'Answer',
  deletedAt: at,
  deletedBy: 'local-development-user',
  recoverable: true,
});

function turn(id: string, sequence: number, fields: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return { id, turnId: id, workspaceId: 'chat-a', type: 'text', name: '', title: '', content: '', description: '', createdAt: at, sequence, lifecycle: 'stored', authorRole: 'patient', ...fields };
}
function reply(id: string, sequence: number, parent: string, status: GenerationStatus, fields: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return turn(id, sequence, { authorRole: 'assistant', parentTurnId: parent, generation: { status, startedAt: at, reason: `${status} reason` }, blocks: [], ...fields });
}

/** id, kind, the fault it carries (status, or "silent"/"suppressed"). */
function shown(items: VerevuruzItem[], placingTurnId: string | null = null) {
  return conversationDisplay(items, { placingTurnId }).map((object) => {
    const marks = [
      object.conversationSendFault ? `fault:${object.conversationSendFault.retryTurnId}` : null,
      object.conversationShellSilent ? 'silent' : null,
      object.conversationFaultSuppressed ? 'suppressed' : null,
    ].filter((mark) => mark !== null);
    return [object.id, object.conversationProjection.kind, ...marks];
  });
}

const question = turn('u1', 1, { content: 'Q', blocks: [text('u1-b', 'Q')] });

describe('folding failed replies and the newest fault', () => {
  it.each([
    {
      name: 'a failed reply that wrote nothing folds into the message it answers',
      items: [question, reply('a1', 2, 'u1', 'failed', { blocks: [text('a1-text-0', '')] })],
      expected: [['u1', 'spoken', 'fault:a1']],
    },
    {
      name: 'while its message is being placed, the reply stays but is drawn invisible',
      items: [question, reply('a1', 2, 'u1', 'stopped')],
      placing: 'u1',
      expected: [
        ['u1', 'spoken'],
        ['a1', 'empty', 'silent'],
      ],
    },
    {
      name: 'a failed reply that kept text shows its own notice',
      items: [question, reply('a1', 2, 'u1', 'failed', { content: 'Part', blocks: [text('s', 'Part')] })],
      expected: [
        ['u1', 'spoken'],
        ['a1', 'spoken'],
      ],
    },
    {
      name: 'an older attempt folds nothing once a newer reply answers the message',
      items: [question, reply('a1', 2, 'u1', 'failed'), reply('a2', 3, 'u1', 'complete', { content: 'A', blocks: [text('s', 'A')] })],
      expected: [
        ['u1', 'spoken'],
        ['a2', 'spoken'],
      ],
    },
    {
      name: 'a reply whose message is not there is shown on its own',
      items: [reply('a1', 2, 'gone', 'refused')],
      expected: [['a1', 'empty']],
    },
    {
      name: 'only the newest of several faults keeps its notice',
      items: [question, reply('a1', 2, 'u1', 'failed'), turn('u2', 3, { content: 'Q2', blocks: [text('u2-b', 'Q2')] }), reply('a2', 4, 'u2', 'refused', { content: 'No', blocks: [text('s', 'No')] })],
      expected: [
        ['u1', 'spoken', 'fault:a1', 'suppressed'],
        ['u2', 'spoken'],
        ['a2', 'spoken'],
      ],
    },
    {
      name: 'a superseded failed reply draws no notice and keeps none from the live fault',
      items: [
        question,
        reply('a1', 2, 'u1', 'failed', { content: 'Part', blocks: [tombstone('s1', 'a1', [text('s', 'Part')])] }),
        reply('a2', 3, 'u1', 'failed'),
      ],
      expected: [
        ['u1', 'spoken', 'fault:a2'],
        ['a1', 'tombstone'],
      ],
    },
    {
      name: 'the fault sits under the message, not under its media',
      items: [
        turn('u1', 1, { content: 'Look', blocks: [text('b', 'Look'), { id: 'm', type: 'media', media: { id: 'm', type: 'image', url: 'blob:m', name: 'm.png', detail: '', origin: 'local' } }] }),
        reply('a1', 2, 'u1', 'failed'),
      ],
      expected: [
        ['u1::media::m', 'media'],
        ['u1', 'spoken', 'fault:a1'],
      ],
    },
  ])('$name', ({ items, placing, expected }) => {
    expect(shown(items, placing ?? null)).toEqual(expected);
  });
});

describe('the notices', () => {
  it.each([
    { status: 'stopped', reason: undefined, expected: { label: 'Reply stopped', text: 'Stopped', action: null } },
    { status: 'refused', reason: 'no', expected: { label: 'The model declined to answer', text: 'Declined to answer', action: 'Try again' } },
    { status: 'failed', reason: 'HTTP 500', expected: { label: 'Message failed to send', text: 'Failed to send', action: 'Try again' } },
    {
      status: 'failed',
      reason: 'The local connection is not running (ollama)',
      expected: { label: 'Message failed to send', text: 'Start this model in Settings → Connections, then try again', action: 'Try again' },
    },
  ] as const)('$status: $reason', ({ status, reason, expected }) => {
    expect(faultNotice(status, reason)).toEqual(expected);
  });

  it('"Try again" announces the attempt', () => {
    expect(retryAnnouncement(2)).toBe('Retrying — attempt 2');
  });

  it.each([
    { lifecycle: 'failed', status: undefined, expected: { kind: 'not-saved', label: 'Not saved' } },
    { lifecycle: 'queued', status: undefined, expected: { kind: 'word', word: 'queued' } },
    { lifecycle: 'stored', status: undefined, expected: null },
    { lifecycle: 'failed', status: 'failed', expected: null },
    { lifecycle: 'sending', status: 'streaming', expected: null },
  ] as const)('a $lifecycle turn with generation $status shows $expected', ({ lifecycle, status, expected }) => {
    expect(lifecycleMark({ lifecycle, ...(status ? { generation: { status, startedAt: at } } : {}) })).toEqual(expected);
  });
});

describe('what is offered on a turn', () => {
  const objects = conversationDisplay([
    question,
    reply('a1', 2, 'u1', 'complete', { content: 'A', blocks: [text('a', 'A')] }),
    turn('u2', 3, { blocks: [{ id: 'm', type: 'media', media: { id: 'm', type: 'image', url: 'blob:m', name: 'm.png', detail: '', origin: 'local' } }] }),
    reply('a2', 4, 'u2', 'streaming', { content: 'Wri', blocks: [text('b', 'Wri')] }),
  ]);
  it('edit on the user\'s spoken text, regenerate on finished replies; never on media or a reply still writing', () => {
    expect(objects.map((object) => [object.id, offersEdit(object), offersRegenerate(object)])).toEqual([
      ['u1', true, false],
      ['a1', false, true],
      ['u2::media::m', false, false],
      ['a2', false, false],
    ]);
  });
});
