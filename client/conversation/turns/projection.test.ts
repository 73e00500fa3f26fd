import { describe, expect, it } from 'vitest';
import type { ToolRun } from '../../model/audit.ts';
import type { Block } from '../../model/turn.ts';
import { projectTurnItem } from './projection.ts';
import { media, mediaBlock, text, textItem } from './fixtures.test-support.ts';

const toolRun: ToolRun = {
  id: 'run-1',
  workspaceId: 'chat-test',
  toolId: 'visit-brief',
  status: 'approval-required',
  purpose: 'Prepare a visit brief',
  sanitizedArguments: {},
  argumentHash: 'h',
};

const tombstone = (id: string, nativeItemId: string): Block => ({
  id,
  type: 'tombstone',
  deletionId: `deletion-${id}`,
  nativeItemId,
  originalBlocks: [],
  originalLabel: 'Message',
  deletedAt: '2026-01-01T00:00:00.000Z',
  deletedBy: 'local-development-user',
  recoverable: true,
});

/** id, kind, sequence, block ids of every projected object. */
function summary(objects: ReturnType<typeof projectTurnItem>) {
  return objects.map((object) => [
    object.id,
    object.conversationProjection.kind,
    object.sequence ?? object.createdAt,
    object.conversationProjection.blockIds,
  ]);
}

describe('projectTurnItem', () => {
  it.each([
    {
      name: 'a text item with no blocks and only a description is spoken',
      item: textItem({ id: 'i', description: 'a note', sequence: 1 }),
      expected: [['i', 'spoken', 1, []]],
    },
    {
      name: 'a text item with nothing at all is one empty object',
      item: textItem({ id: 'i', sequence: 1 }),
      expected: [['i', 'empty', 1, []]],
    },
    {
      name: 'a title equal to the name does not make an item spoken',
      item: textItem({ id: 'i', title: 'Same', name: 'Same', sequence: 1 }),
      expected: [['i', 'empty', 1, []]],
    },
    {
      name: 'two media blocks at sequence 5 sit at 4.998 and 4.999 before the message',
      item: textItem({
        id: 'i',
        sequence: 5,
        blocks: [mediaBlock('m1'), text('t1', 'look'), mediaBlock('m2')],
      }),
      expected: [
        ['i::media::m1', 'media', 4.998, ['m1']],
        ['i::media::m2', 'media', 4.999, ['m2']],
        ['i', 'spoken', 5, ['t1']],
      ],
    },
    {
      name: 'tombstones and the tool run come just after the message',
      item: textItem({
        id: 'i',
        sequence: 2,
        toolRun,
        blocks: [tombstone('x1', 'i::media::m1'), text('t1', 'hi'), tombstone('x2', 'i')],
      }),
      expected: [
        ['i::media::m1', 'tombstone', 2.0001, ['x1']],
        ['i', 'tombstone', 2.0002, ['x2']],
        ['i', 'spoken', 2, ['t1']],
        ['i::tool::run-1', 'tool', 2.001, []],
      ],
    },
    {
      name: 'only tombstones left: no spoken or empty object',
      item: textItem({ id: 'i', sequence: 2, blocks: [tombstone('x1', 'i')] }),
      expected: [['i', 'tombstone', 2.0001, ['x1']]],
    },
    {
      name: 'a legacy attachment projects under its derived id',
      item: textItem({ id: 'i', sequence: 3, content: 'see attached', attachment: media('att') }),
      expected: [
        ['i::media::i-legacy-att', 'media', 2.999, ['i-legacy-att']],
        ['i', 'spoken', 3, []],
      ],
    },
    {
      name: 'without a sequence media and tool objects move by milliseconds',
      item: textItem({
        id: 'i',
        createdAt: '2026-01-01T00:00:00.010Z',
        toolRun,
        blocks: [mediaBlock('m1'), mediaBlock('m2')],
      }),
      expected: [
        ['i::media::m1', 'media', '2026-01-01T00:00:00.008Z', ['m1']],
        ['i::media::m2', 'media', '2026-01-01T00:00:00.009Z', ['m2']],
        ['i::tool::run-1', 'tool', '2026-01-01T00:00:00.011Z', []],
      ],
    },
  ])('$name', ({ item, expected }) => {
    const objects = projectTurnItem(item);
    const rounded = summary(objects).map(([id, kind, at, blocks]) => [
      id,
      kind,
      typeof at === 'number' ? Math.round(at * 10000) / 10000 : at,
      blocks,
    ]);
    expect(rounded).toEqual(expected);
  });

  it('projects nothing for items that are not text', () => {
    expect(projectTurnItem({ ...textItem({ id: 'w' }), type: 'widget' })).toEqual([]);
  });

  it('strips each part down to what it shows and names the owning turn', () => {
    const item = textItem({
      id: 'item-1',
      turnId: 'turn-1',
      parentTurnId: 'turn-0',
      name: 'Mara',
      title: 'Mara',
      content: 'hello',
      sequence: 4,
      lifecycle: 'stored',
      toolRun,
      attachment: media('legacy'),
      generation: { status: 'complete', startedAt: 't' },
      blocks: [mediaBlock('m1'), text('t1', 'hello')],
    });
    const [mediaObject, spoken, tool] = projectTurnItem(item);

    expect(mediaObject).toMatchObject({ title: 'Mara', content: '', description: '', conversationMediaProjection: true });
    expect(mediaObject?.blocks?.map((block) => block.id)).toEqual(['m1']);
    for (const field of ['attachment', 'toolRun', 'approval', 'lifecycle'] as const) expect(mediaObject).not.toHaveProperty(field);

    expect(spoken).toMatchObject({ id: 'item-1', content: 'hello', lifecycle: 'stored' });
    expect(spoken?.blocks?.map((block) => block.id)).toEqual(['t1']);
    for (const field of ['attachment', 'toolRun', 'approval'] as const) expect(spoken).not.toHaveProperty(field);

    expect(tool).toMatchObject({ title: 'Mara', blocks: [], toolRun });
    for (const field of ['generation', 'lifecycle', 'conversationSendFault'] as const) expect(tool).not.toHaveProperty(field);

    for (const object of [mediaObject, spoken, tool]) {
      expect(object?.parentTurnId).toBe('turn-1');
      expect(object?.conversationProjection.parentTurnId).toBe('turn-1');
    }
  });

  it('does not change the item it projects', () => {
    const item = textItem({ id: 'i', sequence: 1, blocks: [mediaBlock('m1'), text('t1', 'x')] });
    const before = structuredClone(item);
    projectTurnItem(item);
    expect(item).toEqual(before);
  });
});
