import { describe, expect, it } from 'vitest';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { createMemoryAdapter } from '../../store/memory-adapter.ts';
import { turnsFromItems } from './item-turns.ts';
import type { ConversationObject } from './projection.ts';
import { projectTurnItem } from './projection.ts';
import type { RecoveryNotice } from './recovery.ts';
import { createConversationRecovery, moveIntoRecovery, restoreFromRecovery } from './recovery.ts';
import type { Block } from '../../model/turn.ts';
import { media, mediaBlock, text, textItem } from './fixtures.test-support.ts';

const NOW = Date.parse('2026-04-01T12:00:00.000Z');

function turnItem(blocks: Block[]): VerevuruzItem {
  return textItem({ id: 'item-1', turnId: 'turn-1', workspaceId: 'chat-1', sequence: 3, blocks, actorId: 'p', authorRole: 'patient' });
}

const threeAttachments = () =>
  turnItem([text('t1', 'here '), text('t2', 'they are'), mediaBlock('m1'), mediaBlock('m2', media('m2', 'second.png')), mediaBlock('m3')]);

const objectOf = (item: VerevuruzItem, id: string): ConversationObject => {
  const object = projectTurnItem(item).find((candidate) => candidate.id === id);
  if (!object) throw new Error(`no projected object ${id}`);
  return object;
};

const blockShape = (item: VerevuruzItem | undefined) =>
  (item?.blocks ?? []).map((block) => (block.type === 'tombstone' ? `tomb(${block.originalBlocks.map((b) => b.id).join(',')})` : block.id));

describe('moving into recovery and back', () => {
  it('deleting the second of three attachments leaves its tombstone between the other two', () => {
    const item = threeAttachments();
    const change = moveIntoRecovery([item], objectOf(item, 'item-1::media::m2'), NOW);
    expect(blockShape(change?.item)).toEqual(['t1', 't2', 'm1', 'tomb(m2)', 'm3']);
    expect(change?.item.blocks?.[3]).toEqual({
      id: 'tombstone-deletion-turn-1-1775044800000',
      type: 'tombstone',
      deletionId: 'deletion-turn-1-1775044800000',
      nativeItemId: 'item-1::media::m2',
      originalBlocks: [item.blocks?.[3]],
      originalLabel: 'second.png',
      deletedAt: '2026-04-01T12:00:00.000Z',
      deletedBy: 'local-development-user',
      recoverable: true,
    });

    const restored = restoreFromRecovery(change?.items ?? [], change?.deletionId ?? '');
    expect(restored?.item.blocks).toEqual(item.blocks);
    expect(restored?.nativeItemId).toBe('item-1::media::m2');
  });

  it('deleting the spoken part replaces all spoken blocks by one tombstone at the first of them', () => {
    const item = turnItem([mediaBlock('m1'), text('t1', 'a'), { id: 'e', type: 'evidence', evidenceSourceId: 's' }, mediaBlock('m2'), text('t2', 'b')]);
    const change = moveIntoRecovery([item], objectOf(item, 'item-1'), NOW);
    expect(blockShape(change?.item)).toEqual(['m1', 'tomb(t1,e,t2)', 'm2']);
    expect(change?.label).toBe('Message');
    // The tombstone stands where the first spoken block stood, so they all come back there together.
    const restored = restoreFromRecovery(change?.items ?? [], change?.deletionId ?? '');
    expect(blockShape(restored?.item)).toEqual(['m1', 't1', 'e', 't2', 'm2']);
  });

  it('the tombstone projects in place of what it holds and carries the deleted object id', () => {
    const item = threeAttachments();
    const change = moveIntoRecovery([item], objectOf(item, 'item-1::media::m2'), NOW);
    const shown = projectTurnItem(change?.item as VerevuruzItem).map((object) => [object.id, object.conversationProjection.kind]);
    expect(shown).toEqual([
      ['item-1::media::m1', 'media'],
      ['item-1::media::m3', 'media'],
      ['item-1::media::m2', 'tombstone'],
      ['item-1', 'spoken'],
    ]);
  });

  it.each([
    {
      name: 'a tombstone object',
      object: (item: VerevuruzItem) => ({ ...objectOf(item, 'item-1'), conversationProjection: { kind: 'tombstone' as const, parentTurnId: 'turn-1', blockIds: ['t1'] } }),
    },
    {
      name: 'an object that lists no blocks',
      object: (item: VerevuruzItem) => ({ ...objectOf(item, 'item-1'), conversationProjection: { kind: 'spoken' as const, parentTurnId: 'turn-1', blockIds: [] } }),
    },
    {
      name: 'an object whose owner is gone',
      object: (item: VerevuruzItem) => ({ ...objectOf(item, 'item-1'), conversationProjection: { kind: 'spoken' as const, parentTurnId: 'turn-gone', blockIds: ['t1'] } }),
    },
    {
      name: 'an object whose blocks are no longer there',
      object: (item: VerevuruzItem) => ({ ...objectOf(item, 'item-1'), conversationProjection: { kind: 'spoken' as const, parentTurnId: 'turn-1', blockIds: ['gone'] } }),
    },
  ])('nothing moves for $name', ({ object }) => {
    const item = threeAttachments();
    expect(moveIntoRecovery([item], object(item), NOW)).toBeNull();
  });

  it('restoring an unknown deletion does nothing', () => {
    expect(restoreFromRecovery([threeAttachments()], 'deletion-none')).toBeNull();
  });

  it('finds the owner by item id as well as by turn id', () => {
    const item = textItem({ id: 'note-1', sequence: 1, blocks: [text('t1', 'x')] });
    expect(moveIntoRecovery([item], objectOf(item, 'note-1'), NOW)?.item.id).toBe('note-1');
  });
});

describe('the recovery actions against a store', () => {
  function setup(initial: VerevuruzItem[]) {
    let items = initial;
    let clock = NOW;
    const store = createMemoryAdapter();
    const notices: RecoveryNotice[] = [];
    const closed: string[] = [];
    const focused: string[] = [];
    const recovery = createConversationRecovery({
      getItems: () => items,
      setItems: (next) => void (items = next),
      storeFor: () => store,
      now: () => clock,
      announce: (notice) => void notices.push(notice),
      closeInspectorIfShowing: (id) => void closed.push(id),
      focusObject: (id) => void focused.push(id),
    });
    return { store, recovery, notices, closed, focused, items: () => items, tick: (ms: number) => void (clock += ms) };
  }

  it('a deleted and restored turn is rewritten each time and leaves one event of each kind', async () => {
    const item = threeAttachments();
    const { store, recovery, notices, closed, focused, items, tick } = setup([item]);
    const [storedTurn] = turnsFromItems([item]);
    await store.appendTurn({ ...storedTurn!, usage: { costUsd: 0.01 } });

    const deleted = (await recovery.deleteObject(objectOf(item, 'item-1::media::m1')))?.change;
    expect(notices.map((notice) => [notice.label, notice.deletionId])).toEqual([['m1.png', deleted?.deletionId]]);
    expect(closed).toEqual(['item-1::media::m1']);
    const afterDelete = (await store.loadWorkspace('chat-1')).turns[0];
    expect(blockShape({ ...item, blocks: afterDelete?.blocks })).toEqual(['t1', 't2', 'tomb(m1)', 'm2', 'm3']);
    expect(afterDelete?.editedAt).toBe('2026-04-01T12:00:00.000Z');
    expect(afterDelete?.usage).toEqual({ costUsd: 0.01 });

    tick(5000);
    notices[0]?.undo();
    await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(items()[0]?.blocks).toEqual(item.blocks);
    expect(focused).toEqual(['item-1::media::m1']);
    expect((await store.loadWorkspace('chat-1')).turns[0]?.blocks).toEqual(item.blocks);

    const events = await store.listAuditEvents({ workspaceId: 'chat-1' });
    expect(events.map((event) => [event.action, event.targetId, event.id, event.actorId])).toEqual([
      [
        'conversation-object-restored',
        deleted?.deletionId,
        `audit-conversation-object-restored-${deleted?.deletionId}-${NOW + 5000}`,
        'local-development-user',
      ],
      [
        'conversation-object-deleted',
        deleted?.deletionId,
        `audit-conversation-object-deleted-${deleted?.deletionId}-${NOW}`,
        'local-development-user',
      ],
    ]);
  });

  it('a store that cannot write leaves the board changed and says so instead of throwing', async () => {
    const item = threeAttachments();
    const { store, recovery, items } = setup([item]);
    // Fault injection: the memory adapter never fails on its own.
    store.updateTurn = () => Promise.reject(new Error('disk full'));
    store.loadWorkspace = () => Promise.reject(new Error('closed'));
    store.recordAuditEvent = () => Promise.reject(new Error('closed'));
    const outcome = await recovery.deleteObject(objectOf(item, 'item-1'));
    expect(outcome?.stored).toBe(false);
    expect(blockShape(items()[0])).toEqual(['tomb(t1,t2)', 'm1', 'm2', 'm3']);
  });

  it('nothing is written or announced when nothing moves', async () => {
    const item = threeAttachments();
    const { store, recovery, notices } = setup([item]);
    expect(await recovery.restore('deletion-unknown')).toBeNull();
    expect(notices).toEqual([]);
    expect(await store.listAuditEvents()).toEqual([]);
  });
});
