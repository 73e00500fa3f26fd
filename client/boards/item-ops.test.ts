import { describe, expect, it } from 'vitest';
import type { VerevuruzItem } from '../model/workspace.ts';
import {
  applyWidgetUpdate,
  conversationSummary,
  dedupeTemplates,
  moveItems,
  reactionPatch,
  softDeleteItems,
  toggleTagPatch,
  unparkWidget,
  updateItem,
} from './item-ops.ts';
import { card } from './fixtures.test-support.ts';

const item = (id: string, fields: Partial<VerevuruzItem> = {}): VerevuruzItem => card(id, 'board-1', fields);

const NOW = Date.parse('2026-03-03T03:03:03.000Z');

describe('item patches', () => {
  it('merges shallowly and never changes the id', () => {
    const items = [item('a', { status: 'noted', tags: ['mood'] }), item('b')];
    const next = updateItem(items, 'a', { status: 'resolved', content: 'x', id: 'hijack' } as never);
    expect(next[0]).toMatchObject({ id: 'a', status: 'resolved', content: 'x', tags: ['mood'] });
    expect(next[1]).toBe(items[1]);
    expect(items[0]?.status).toBe('noted');
  });

  it.each([
    { tags: undefined, tag: 'sleep' as const, expected: ['sleep'] },
    { tags: ['mood' as const], tag: 'sleep' as const, expected: ['mood', 'sleep'] },
    { tags: ['mood' as const, 'sleep' as const], tag: 'mood' as const, expected: ['sleep'] },
  ])('toggling $tag on $tags gives $expected', ({ tags, tag, expected }) => {
    expect(toggleTagPatch({ tags }, tag)).toEqual({ tags: expected });
  });

  it.each([
    { current: undefined, choice: 'R' as const, expected: 'R' },
    { current: 'R' as const, choice: 'R' as const, expected: null },
    { current: 'R' as const, choice: 'DR' as const, expected: 'DR' },
    { current: 'DR' as const, choice: 'clear' as const, expected: null },
  ])('reaction $current then $choice gives $expected', ({ current, choice, expected }) => {
    expect(reactionPatch({ assignedTo: current }, choice)).toEqual({ assignedTo: expected });
  });
});

describe('softDeleteItems', () => {
  it('parks a widget on its board and moves a note with the cards stacked on it to Deleted', () => {
    const items = [
      item('widget', { type: 'widget', widgetKind: 'mood' }),
      item('note'),
      item('stacked', { stackParentId: 'note' }),
      item('bystander'),
      item('again', { workspaceId: 'ws-deleted', previousWorkspaceId: 'board-9' }),
    ];
    const result = softDeleteItems(items, ['widget', 'note', 'again'], NOW);
    expect(result.parkedIds).toEqual(['widget']);
    expect(result.deletedIds).toEqual(['note', 'stacked', 'again']);
    const byId = Object.fromEntries(result.items.map((entry) => [entry.id, entry]));
    expect(byId.widget).toMatchObject({ workspaceId: 'board-1', isIdle: true });
    expect(byId.widget).not.toHaveProperty('deletedAt');
    for (const id of ['note', 'stacked']) {
      expect(byId[id]).toMatchObject({ workspaceId: 'ws-deleted', previousWorkspaceId: 'board-1', deletedAt: '2026-03-03T03:03:03.000Z' });
    }
    expect(byId.again?.previousWorkspaceId).toBe('board-9');
    expect(byId.bystander).toBe(items[3]);
  });

  it('moves and unparks', () => {
    const items = [item('a'), item('w', { type: 'widget', isIdle: true })];
    expect(moveItems(items, ['a'], 'board-2')[0]?.workspaceId).toBe('board-2');
    expect(unparkWidget(items, 'w')[1]?.isIdle).toBe(false);
  });
});

describe('the widget-update event detail', () => {
  const items = [item('widget-mood', { type: 'widget', moodValue: 55 })];
  it.each([
    { name: 'without id', detail: { patch: { moodValue: 80 } } },
    { name: 'with an empty id', detail: { id: '', patch: { moodValue: 80 } } },
    { name: 'without patch', detail: { id: 'widget-mood' } },
    { name: 'with a null patch', detail: { id: 'widget-mood', patch: null } },
    { name: 'with a list for a patch', detail: { id: 'widget-mood', patch: [1] } },
    { name: 'that is not a record', detail: 'widget-mood' },
    { name: 'for an unknown item', detail: { id: 'nope', patch: { moodValue: 80 } } },
  ])('$name changes nothing', ({ detail }) => {
    expect(applyWidgetUpdate(items, detail)).toBeNull();
  });

  it('merges the patch into the named item', () => {
    const next = applyWidgetUpdate(items, { id: 'widget-mood', patch: { moodValue: 80, title: 'Mood' } });
    expect(next?.[0]).toMatchObject({ moodValue: 80, title: 'Mood', type: 'widget' });
  });
});

describe('conversation counts', () => {
  it('leave out parked widgets and templates, and take the last item in turn order', () => {
    const items = [
      item('t2', { workspaceId: 'chat-1', sequence: 2 }),
      item('t1', { workspaceId: 'chat-1', sequence: 1 }),
      item('idle', { workspaceId: 'chat-1', type: 'widget', isIdle: true, sequence: 9 }),
      item('tpl', { workspaceId: 'chat-1', isTemplate: true, sequence: 10 }),
      item('elsewhere', { workspaceId: 'chat-2', sequence: 5 }),
    ];
    const summary = conversationSummary(items, 'chat-1');
    expect(summary.count).toBe(2);
    expect(summary.lastItem?.id).toBe('t2');
    expect(conversationSummary(items, 'chat-3')).toEqual({ count: 0, lastItem: null });
  });
});

describe('dedupeTemplates', () => {
  it('keeps the first template per workspace and kind', () => {
    const items = [
      item('n1', { isTemplate: true, templateKind: 'note' }),
      item('n2', { isTemplate: true, templateKind: 'note' }),
      item('n3', { isTemplate: true, templateKind: 'note', workspaceId: 'board-2' }),
      item('l1', { isTemplate: true, templateKind: 'list' }),
      item('plain'),
    ];
    expect(dedupeTemplates(items).map((entry) => entry.id)).toEqual(['n1', 'n3', 'l1', 'plain']);
  });
});
