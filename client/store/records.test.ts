import { describe, expect, it } from 'vitest';
import type { AuditEvent } from '../model/audit.ts';
import type { Turn } from '../model/turn.ts';
import { listAudit, mergeOutbox, newestFirst } from './records.ts';

const event = (id: string, timestamp: string, workspaceId = 'chat-a'): AuditEvent => ({
  id,
  workspaceId,
  actorId: 'local-development-user',
  action: 'message-retried',
  targetId: 't',
  timestamp,
});

const events = [
  event('e1', '2026-01-01T10:00:00.000Z'),
  event('e3', '2026-01-01T12:00:00.000Z'),
  event('e2', '2026-01-01T12:00:00.000Z'),
  event('e4', '2026-01-01T11:00:00.000Z', 'chat-b'),
];

describe('listing the audit trail', () => {
  it.each([
    ['everything, newest first, equal times by id descending', {}, ['e3', 'e2', 'e4', 'e1']],
    ['one workspace', { workspaceId: 'chat-a' }, ['e3', 'e2', 'e1']],
    ['since a time, inclusive, compared as text', { since: '2026-01-01T11:00:00.000Z' }, ['e3', 'e2', 'e4']],
    ['a limit keeps the first ones', { limit: 2 }, ['e3', 'e2']],
    ['limit 0 returns nothing', { limit: 0 }, []],
    ['a negative limit returns all', { limit: -1 }, ['e3', 'e2', 'e4', 'e1']],
    ['all three filters', { workspaceId: 'chat-a', since: '2026-01-01T10:30:00.000Z', limit: 1 }, ['e3']],
  ])('%s', (_label, filter, ids) => {
    expect(listAudit(events, filter).map((e) => e.id)).toEqual(ids);
  });
});

const turn = (id: string, sequence: number, extra: Partial<Turn> = {}): Turn => ({
  id,
  workspaceId: 'chat-a',
  authorId: 'assistant',
  authorRole: 'assistant',
  parentTurnId: null,
  sequence,
  lifecycle: 'stored',
  createdAt: '2026-01-01T00:00:00.000Z',
  blocks: [],
  ...extra,
});

describe('turns of a workspace', () => {
  it('an outbox record wins over the converted item of the same id, other workspaces are ignored', () => {
    const merged = mergeOutbox(
      [turn('t1', 1, { lifecycle: 'queued' }), turn('t2', 2)],
      [turn('t1', 1, { lifecycle: 'stored', editedAt: 'x' }), turn('t0', 0), turn('t9', 9, { workspaceId: 'chat-b' })],
      'chat-a',
    );
    expect(merged.map((t) => [t.id, t.lifecycle])).toEqual([['t0', 'stored'], ['t1', 'stored'], ['t2', 'stored']]);
    expect(merged[1]?.editedAt).toBe('x');
  });

  it('orders by sequence, then creation time as text, then id as text', () => {
    const merged = mergeOutbox(
      [],
      [turn('b', 1, { createdAt: '2026-01-02' }), turn('c', 1, { createdAt: '2026-01-01' }), turn('a', 1, { createdAt: '2026-01-01' }), turn('z', 0)],
      'chat-a',
    );
    expect(merged.map((t) => t.id)).toEqual(['z', 'a', 'c', 'b']);
  });

  it('skills and library entries list newest first', () => {
    expect(newestFirst([{ id: 'a', savedAt: '1' }, { id: 'b', savedAt: '3' }, { id: 'c', savedAt: '2' }], 'savedAt').map((e) => e.id)).toEqual(['b', 'c', 'a']);
  });
});
