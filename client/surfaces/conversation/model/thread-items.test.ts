import { describe, expect, it } from 'vitest';
import { card } from '../../../boards/fixtures.test-support.ts';
import type { VerevuruzItem } from '../../../model/workspace.ts';
import { threadObjects } from './thread-items.ts';

const user = (id: string, sequence: number, fields: Partial<VerevuruzItem> = {}) =>
  card(id, 'c', { turnId: id, sequence, authorRole: 'patient', blocks: [{ id: `${id}-t`, type: 'text', text: `message ${id}` }], ...fields });
const reply = (id: string, sequence: number, parent: string, status: 'complete' | 'failed' | 'stopped' | 'refused', text = '') =>
  card(id, 'c', {
    turnId: id,
    sequence,
    parentTurnId: parent,
    authorRole: 'assistant',
    content: text,
    generation: { status, reason: status === 'failed' ? 'HTTP 429' : undefined, startedAt: '2026-01-01T00:00:00.000Z' } as VerevuruzItem['generation'],
    blocks: [{ id: `${id}-text-0`, type: 'text', text }],
  });

describe('the objects the thread draws', () => {
  it('folds a failed reply without text onto the message it answered', () => {
    const objects = threadObjects([user('u1', 1), reply('a1', 2, 'u1', 'failed')], 'c');
    expect(objects.map((object) => object.id)).toEqual(['u1']);
    expect(objects[0]?.conversationSendFault).toEqual({ status: 'failed', reason: 'HTTP 429', retryTurnId: 'a1' });
  });

  it('keeps a failed reply that wrote something, with its own fault', () => {
    const objects = threadObjects([user('u1', 1), reply('a1', 2, 'u1', 'stopped', 'Half a sen')], 'c');
    expect(objects.map((object) => [object.id, object.conversationSendFault])).toEqual([
      ['u1', undefined],
      ['a1', undefined],
    ]);
  });

  it('keeps a failed reply silent while its message is still being placed', () => {
    const objects = threadObjects([user('u1', 1), reply('a1', 2, 'u1', 'failed')], 'c', 'u1');
    expect(objects.map((object) => [object.id, object.conversationShellSilent ?? false, object.conversationSendFault])).toEqual([
      ['u1', false, undefined],
      ['a1', true, undefined],
    ]);
  });

  it('shows only the newest fault of the conversation', () => {
    const objects = threadObjects([user('u1', 1), reply('a1', 2, 'u1', 'failed'), user('u2', 3), reply('a2', 4, 'u2', 'refused')], 'c');
    expect(objects.map((object) => [object.id, object.conversationSendFault?.status, object.conversationFaultSuppressed ?? false])).toEqual([
      ['u1', 'failed', true],
      ['u2', 'refused', false],
    ]);
  });

  it('leaves out other conversations, parked widgets and templates, in turn order', () => {
    const objects = threadObjects(
      [user('u2', 3), user('u1', 1), card('w', 'c', { isIdle: true }), card('t', 'c', { isTemplate: true }), user('x', 2, { workspaceId: 'other' })],
      'c',
    );
    expect(objects.map((object) => object.id)).toEqual(['u1', 'u2']);
  });

  it('gives unchanged items the same objects when projected through the cache', async () => {
    const { cachedProjection } = await import('./thread-items.ts');
    const project = cachedProjection();
    const items = [user('u1', 1), user('u2', 2)];
    const first = threadObjects(items, 'c', null, project);
    const second = threadObjects([items[0]!, { ...items[1]!, content: 'changed' }], 'c', null, project);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
  });
});
