import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { readAuditEvent, readBlocks, readItem, readLibraryEntry, readSkill, readSnapshot, readTurn, readWorkspace, repairItem } from './validate.ts';
import { normaliseDraft } from './drafts.ts';

const garbage: [string, unknown][] = [
  ['undefined', undefined],
  ['null', null],
  ['a number', 42],
  ['a text', 'active-board'],
  ['a list', [1, 2, 3]],
  ['an empty record', {}],
  ['a record of wrong types', { id: 7, items: 'none', workspaces: { a: 1 }, version: 'three', blocks: 5 }],
];

describe('corrupted records read back without a crash', () => {
  it.each(garbage)('%s loads as a snapshot, a draft, a turn, an audit event, a skill and a library entry', (_label, value) => {
    expect(() => readSnapshot(value)).not.toThrow();
    expect(() => normaliseDraft('ws-a', value)).not.toThrow();
    expect(() => readTurn(value)).not.toThrow();
    expect(() => readAuditEvent(value)).not.toThrow();
    expect(() => readSkill(value)).not.toThrow();
    expect(() => readLibraryEntry(value)).not.toThrow();
  });

  it('a snapshot with wrong top-level types takes the defaults and keeps nothing invalid', () => {
    expect(readSnapshot({ items: 'x', workspaces: 3, activeWorkspaceId: 9, groupingMode: 'colour', version: -4 })).toEqual({
      items: [],
      workspaces: [],
      activeWorkspaceId: 'default',
      groupingMode: 'status',
      version: 0,
    });
  });

  it('items without an id or a workspace are dropped; fields of the wrong type fall back or go', () => {
    const snapshot = readSnapshot({
      items: [
        null,
        { workspaceId: 'ws-default' },
        { id: 'no-workspace' },
        {
          id: 'a',
          workspaceId: 'chat-a',
          type: 'hologram',
          name: 12,
          sequence: 'two',
          lifecycle: 'lost',
          tags: ['mood', 3],
          generation: { status: 'exploded' },
          attachment: 'cat.png',
          blocks: [
            { id: 'b1', type: 'text', text: 5 },
            { id: 'b2', type: 'mention' },
            { type: 'text', text: 'no id' },
            { id: 'b3', type: 'media', media: { id: 'm', type: 'audio', url: 'x', name: 'n', detail: 'd', origin: 'local' } },
            { id: 'b4', type: 'tombstone', deletionId: 'd1', nativeItemId: 'a', originalBlocks: [{ id: 'o', type: 'text', text: 'kept' }, 4] },
          ],
          conversationSendFault: { status: 'failed' },
          widgetPayload: { kept: true },
        },
      ],
      workspaces: [{ id: 'chat-a', name: 'A', color: 'red', kind: 'spaceship', participants: [{ id: 'p', role: 'wizard' }, { id: 'q', role: 'patient' }] }, { name: 'no id' }],
      activeWorkspaceId: 'chat-a',
      version: 3,
    });
    expect(snapshot?.items).toHaveLength(1);
    const item = snapshot!.items[0]!;
    expect(item).toMatchObject({ id: 'a', type: 'text', name: '', createdAt: '1970-01-01T00:00:00.000Z', widgetPayload: { kept: true } });
    for (const gone of ['sequence', 'lifecycle', 'tags', 'generation', 'attachment', 'conversationSendFault']) {
      expect(item).not.toHaveProperty(gone);
    }
    expect(item.blocks).toEqual([
      { id: 'b1', type: 'text', text: '' },
      {
        id: 'b4',
        type: 'tombstone',
        deletionId: 'd1',
        nativeItemId: 'a',
        originalBlocks: [{ id: 'o', type: 'text', text: 'kept' }],
        originalLabel: 'Message',
        deletedAt: '1970-01-01T00:00:00.000Z',
        deletedBy: 'local-development-user',
        recoverable: true,
      },
    ]);
    expect(snapshot!.workspaces).toEqual([
      { id: 'chat-a', name: 'A', color: '#64748b', participants: [{ id: 'q', role: 'patient', workspaceId: 'chat-a', canonicalName: '' }] },
    ]);
  });

  it('a turn record fills every missing field with its default', () => {
    expect(readTurn({ id: 't1', workspaceId: 'chat-a', blocks: 'none', generation: 3, parentTurnId: 5 })).toEqual({
      id: 't1',
      workspaceId: 'chat-a',
      authorId: 'unknown',
      authorRole: 'system',
      parentTurnId: null,
      sequence: 0,
      lifecycle: 'stored',
      createdAt: '1970-01-01T00:00:00.000Z',
      blocks: [],
    });
    expect(readTurn({ workspaceId: 'chat-a' })).toBeNull();
  });

  it('an audit event needs an id and an action; the rest falls back', () => {
    expect(readAuditEvent({ id: 'e', action: 'evidence-opened', details: 'x' })).toEqual({
      id: 'e',
      action: 'evidence-opened',
      workspaceId: '',
      actorId: 'local-development-user',
      targetId: '',
      timestamp: '',
    });
    expect(readAuditEvent({ id: 'e' })).toBeNull();
  });

  it('a legacy attachment without id, detail or origin is kept for the turn conversion to complete', () => {
    expect(readItem({ id: 'i', workspaceId: 'w', attachment: { url: 'blob:x', name: 'x.png', type: 'image' } })?.attachment).toEqual({
      id: '',
      type: 'image',
      url: 'blob:x',
      name: 'x.png',
      detail: '',
      origin: 'local',
    });
  });

  it('a workspace keeps its known fields only when valid', () => {
    expect(readWorkspace({ id: 'ws-default', kind: 'board', ephemeral: 'yes', library: { groupingMode: 'moon', labelOverrides: { noted: '  Seen ', x: ' ' } } })).toEqual({
      id: 'ws-default',
      name: '',
      color: '#64748b',
      kind: 'board',
      library: { groupingMode: 'status', labelOverrides: { noted: 'Seen' }, viewerMode: 'pemby' },
    });
  });

  it('no value of any shape makes a reader throw, at the top or nested in a snapshot', () => {
    const readers = [readSnapshot, readTurn, readAuditEvent, readItem, readWorkspace, (v: unknown) => normaliseDraft('w', v)];
    fc.assert(
      fc.property(fc.anything({ withObjectString: true, withNullPrototype: true }), (value) => {
        for (const read of readers) read(value);
        readSnapshot({ items: [value, { id: 'x', workspaceId: 'w', blocks: [value] }], workspaces: [value] });
      }),
      { numRuns: 300 },
    );
  });

  it('an item taken as it stands is exactly what the repair would have made of it', () => {
    // Mostly valid values, so that both the path without a copy and the repair are taken often.
    const mostly = (valid: unknown, ...invalid: unknown[]) =>
      fc.oneof({ arbitrary: fc.constant(valid), weight: 6 * invalid.length }, ...invalid.map((v) => ({ arbitrary: fc.constant(v), weight: 1 })));
    const media = fc.record({ id: mostly('m', 7), type: mostly('image', 'audio'), url: fc.constant('u'), name: fc.constant('n'), detail: fc.constant('d'), origin: mostly('local', 'cloud') });
    const block = fc.oneof(
      fc.record({ id: mostly('b', 3), type: mostly('text', 'nope'), text: mostly('t', 5) }),
      fc.record({ id: fc.constant('m'), type: fc.constant('media'), media }),
      fc.record({ id: fc.constant('e'), type: fc.constant('evidence'), evidenceSourceId: fc.constant('s'), locatorId: mostly('l', 2) }, { requiredKeys: ['id', 'type', 'evidenceSourceId'] }),
      fc.record({ id: fc.constant('x'), type: fc.constant('tombstone'), deletionId: fc.constant('d'), nativeItemId: fc.constant('n'), originalBlocks: fc.array(fc.record({ id: fc.constant('o'), type: fc.constant('text'), text: mostly('t', null) }), { maxLength: 2 }), originalLabel: mostly('Message', 1), deletedAt: fc.constant('2026'), deletedBy: fc.constant('u'), recoverable: mostly(true, false) }, { requiredKeys: ['id', 'type', 'deletionId', 'nativeItemId'] }),
    );
    const item = fc.record(
      {
        id: fc.constant('i'),
        workspaceId: fc.constant('w'),
        type: mostly('text', 'hologram'),
        name: mostly('n', 3),
        title: fc.constant('t'),
        content: fc.constant('c'),
        description: fc.constant(''),
        createdAt: mostly('2026-01-01T00:00:00.000Z', 0),
        sequence: mostly(1, 'one', Number.NaN),
        lifecycle: mostly('stored', 'lost'),
        tags: mostly(['mood'], ['mood', 1]),
        parentTurnId: mostly(null, 4),
        generation: mostly({ status: 'complete', startedAt: 's' }, { status: 'complete' }, { status: 'boom', startedAt: 's' }, { status: 'failed', startedAt: 's', reason: 3 }),
        attachment: fc.oneof({ arbitrary: media, weight: 4 }, { arbitrary: fc.constant({ url: 'blob:x' }), weight: 1 }),
        blocks: fc.array(block, { maxLength: 3 }),
        conversationSendFault: fc.constant({ status: 'failed' }),
        widgetPayload: fc.constant({ kept: true }),
      },
      { requiredKeys: ['id', 'workspaceId'] },
    );
    fc.assert(
      fc.property(item, (value) => {
        expect(readItem(structuredClone(value))).toEqual(repairItem(structuredClone(value) as Record<string, unknown>));
      }),
      { numRuns: 500 },
    );
  });

  describe('a chain of recovery tombstones deeper than any stack', () => {
    const depth = 3000;
    /** A message moved into recovery, its tombstone moved into recovery, and so on `depth` times. */
    function chain(leaf: unknown, link: (inner: unknown, level: number) => Record<string, unknown>) {
      let block = leaf;
      for (let level = 0; level < depth; level++) block = link(block, level);
      return block;
    }
    const sound = (inner: unknown, level: number) => ({
      id: `t${level}`, type: 'tombstone', deletionId: `d${level}`, nativeItemId: 'i', originalBlocks: [inner],
      originalLabel: 'Message', deletedAt: '2026-01-01T00:00:00.000Z', deletedBy: 'u', recoverable: true,
    });
    const levels = (block: unknown) => {
      let count = 0;
      for (let at = block as { originalBlocks?: unknown[] }; at?.originalBlocks; at = at.originalBlocks[0] as typeof at) count++;
      return count;
    };

    it.each([
      ['sound all the way down', { id: 'leaf', type: 'text', text: 'kept' }, 'kept'],
      ['with a damaged message at the bottom', { id: 'leaf', type: 'text', text: 42 }, ''],
    ])('%s, it is read in a snapshot and a turn without throwing, every level kept', (_label, leaf, text) => {
      const blocks = [chain(leaf, sound)];
      const snapshot = readSnapshot({ items: [{ id: 'i', workspaceId: 'w', type: 'text', name: '', title: '', content: '', description: '', createdAt: '', blocks }] });
      const turn = readTurn({ id: 't', workspaceId: 'w', blocks });
      for (const read of [snapshot!.items[0]!.blocks!, turn!.blocks]) {
        expect(levels(read[0])).toBe(depth);
        let bottom = read[0] as { originalBlocks?: unknown[]; text?: unknown };
        while (bottom.originalBlocks) bottom = bottom.originalBlocks[0] as typeof bottom;
        expect(bottom).toEqual({ id: 'leaf', type: 'text', text });
      }
    });

    it('a chain whose links need repair is repaired at every level, and a link that cannot be kept goes with what it holds', () => {
      const damaged = chain({ id: 'leaf', type: 'text', text: 'kept' }, (inner, level) =>
        level === 10 ? { id: 'broken', type: 'tombstone', originalBlocks: [inner] } : { ...sound(inner, level), deletedBy: 7 },
      );
      const [read] = readBlocks([damaged]) as unknown as [{ deletedBy: string; originalBlocks: unknown[] }];
      expect(levels(read)).toBe(depth - 11);
      expect(read.deletedBy).toBe('local-development-user');
      expect(read.originalBlocks).toHaveLength(1);
    });

    it('a tombstone that holds itself, as a stored value can, is read once: the copy inside it goes', () => {
      const looped = sound({ id: 'kept', type: 'text', text: 'kept' }, 0);
      (looped.originalBlocks as unknown[]).push(looped);
      const item = { id: 'i', workspaceId: 'w', type: 'text', name: '', title: '', content: '', description: '', createdAt: '', blocks: [looped] };
      expect(readItem(item)?.blocks).toEqual([{ ...looped, originalBlocks: [{ id: 'kept', type: 'text', text: 'kept' }] }]);
    });
  });
});

