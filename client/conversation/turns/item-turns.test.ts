import { describe, expect, it } from 'vitest';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { Turn } from '../../model/turn.ts';
import { rewriteTurnFromItem, turnsFromItems } from './item-turns.ts';
import { media, mediaBlock, text, textItem } from './fixtures.test-support.ts';

describe('turnsFromItems', () => {
  it('takes only turn items, in ascending sequence, missing counting as 0', () => {
    const turns = turnsFromItems([
      textItem({ id: 'i3', turnId: 't3', sequence: 3 }),
      textItem({ id: 'note' }),
      textItem({ id: 'i0', turnId: 't0' }),
      textItem({ id: 'i1', turnId: 't1', sequence: 1 }),
    ]);
    expect(turns.map((turn) => [turn.id, turn.sequence])).toEqual([
      ['t0', 0],
      ['t1', 1],
      ['t3', 3],
    ]);
  });

  it('fills the defaults of a bare item', () => {
    const bare = { id: 'i', workspaceId: 'chat-1', type: 'text', turnId: 't' } as unknown as VerevuruzItem;
    expect(turnsFromItems([bare])).toEqual([
      {
        id: 't',
        workspaceId: 'chat-1',
        authorId: 'unknown',
        authorRole: 'system',
        parentTurnId: null,
        sequence: 0,
        lifecycle: 'stored',
        createdAt: '1970-01-01T00:00:00.000Z',
        blocks: [],
      },
    ]);
  });

  it('replaces values outside the vocabularies by their defaults', () => {
    const odd = textItem({ id: 'i', turnId: 't', authorRole: 'robot', lifecycle: 'lost' } as unknown as VerevuruzItem);
    expect(turnsFromItems([odd])[0]).toMatchObject({ authorRole: 'system', lifecycle: 'stored' });
  });

  it('keeps the fields an item carries', () => {
    const item = textItem({
      id: 'i',
      turnId: 't',
      actorId: 'p-patient',
      authorRole: 'patient',
      sequence: 2,
      lifecycle: 'queued',
      generation: { status: 'pending', startedAt: '2026-01-01T00:00:00.000Z' },
      requestedModelId: 'gemini_eu',
      createdAt: '2026-02-02T00:00:00.000Z',
      blocks: [text('b', 'hello')],
    });
    expect(turnsFromItems([item])[0]).toMatchObject({
      authorId: 'p-patient',
      authorRole: 'patient',
      sequence: 2,
      lifecycle: 'queued',
      generation: { status: 'pending' },
      requestedModelId: 'gemini_eu',
      createdAt: '2026-02-02T00:00:00.000Z',
      blocks: [{ id: 'b' }],
    });
  });

  it('links an item without a parent to the turn before it in sequence order', () => {
    const turns = turnsFromItems([
      textItem({ id: 'b', turnId: 'tb', sequence: 2 }),
      textItem({ id: 'a', turnId: 'ta', sequence: 1 }),
      textItem({ id: 'c', turnId: 'tc', sequence: 3, parentTurnId: 'ta' }),
    ]);
    expect(turns.map((turn) => [turn.id, turn.parentTurnId])).toEqual([
      ['ta', null],
      ['tb', 'ta'],
      ['tc', 'ta'],
    ]);
  });

  it.each([
    {
      name: 'a legacy attachment becomes a media block with its defaults',
      attachment: { ...media(''), detail: '', origin: undefined },
      expected: { id: 't-attachment', detail: 'Attached locally', origin: 'local' },
    },
    {
      name: 'a legacy attachment keeps the fields it has',
      attachment: { ...media('own'), origin: 'library' as const },
      expected: { id: 'own', detail: 'a picture', origin: 'library' },
    },
  ])('$name', ({ attachment, expected }) => {
    const item = textItem({ id: 'i', turnId: 't', blocks: [text('b', 'x')], attachment: attachment as VerevuruzItem['attachment'] });
    const [turn] = turnsFromItems([item]);
    expect(turn?.blocks.map((block) => block.id)).toEqual(['b', 't-media']);
    expect(turn?.blocks[1]).toMatchObject({ type: 'media', media: expected });
  });

  it('does not add the legacy attachment when a media block is already there', () => {
    const item = textItem({ id: 'i', turnId: 't', blocks: [mediaBlock('m')], attachment: media('old') });
    expect(turnsFromItems([item])[0]?.blocks.map((block) => block.id)).toEqual(['m']);
  });
});

describe('rewriteTurnFromItem', () => {
  const now = Date.parse('2026-05-05T10:00:00.000Z');

  it('takes the new blocks and edit time while keeping what only the stored turn knows', () => {
    const stored: Turn = {
      id: 't',
      workspaceId: 'chat-1',
      authorId: 'assistant',
      authorRole: 'assistant',
      parentTurnId: 'tp',
      sequence: 2,
      lifecycle: 'stored',
      createdAt: '2026-01-01T00:00:00.000Z',
      blocks: [text('old', 'old')],
      servedModel: { modelId: 'gemini_eu', servedModel: 'g-1', provider: 'p', receivedAt: '2026-01-01T00:00:01.000Z' },
      usage: { inputTokens: 10, outputTokens: 5 },
    };
    const item = textItem({
      id: 'i',
      turnId: 't',
      workspaceId: 'chat-1',
      actorId: 'assistant',
      authorRole: 'assistant',
      parentTurnId: 'tp',
      sequence: 2,
      createdAt: '2026-01-01T00:00:00.000Z',
      blocks: [text('new', 'new')],
    });
    const turn = rewriteTurnFromItem(item, stored, now);
    expect(turn).toMatchObject({
      id: 't',
      blocks: [{ id: 'new' }],
      editedAt: '2026-05-05T10:00:00.000Z',
      servedModel: stored.servedModel,
      usage: stored.usage,
      lifecycle: 'stored',
    });
  });

  it('gives every missing field its default when nothing is stored', () => {
    const item = { id: 'i', workspaceId: 'chat-1', type: 'text', blocks: [] } as unknown as VerevuruzItem;
    expect(rewriteTurnFromItem(item, null, now)).toEqual({
      id: 'i',
      workspaceId: 'chat-1',
      authorId: 'unknown',
      authorRole: 'system',
      parentTurnId: null,
      sequence: 0,
      lifecycle: 'stored',
      createdAt: '2026-05-05T10:00:00.000Z',
      blocks: [],
      editedAt: '2026-05-05T10:00:00.000Z',
    });
  });
});
