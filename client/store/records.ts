// The pure rules over records beside the snapshot: the turns of one workspace, how the outbox
// overrides them, and how the audit trail is listed.
import type { VerevuruzItem } from '../model/workspace.ts';
import { turnsFromItems } from '../conversation/turns/item-turns.ts';
import type { AuditEvent } from '../model/audit.ts';
import type { Turn } from '../model/turn.ts';
import type { AuditFilter } from './snapshot.ts';

const sequenceOf = (value: { sequence?: number }): number =>
  typeof value.sequence === 'number' && Number.isFinite(value.sequence) ? value.sequence : 0;

/** The turn items of one workspace as turn records, in `sequence` order. */
export function turnsOfWorkspace(items: readonly VerevuruzItem[], workspaceId: string): Turn[] {
  return turnsFromItems(items.filter((item) => item.workspaceId === workspaceId));
}

const compareText = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

export function compareTurns(a: Turn, b: Turn): number {
  return sequenceOf(a) - sequenceOf(b) || compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id);
}

/** The outbox is the authoritative copy of a turn: its records replace converted items by id. */
export function mergeOutbox(converted: readonly Turn[], outbox: readonly Turn[], workspaceId: string): Turn[] {
  const byId = new Map<string, Turn>();
  for (const turn of converted) byId.set(turn.id, turn);
  for (const turn of outbox) if (turn.workspaceId === workspaceId) byId.set(turn.id, turn);
  return [...byId.values()].sort(compareTurns);
}

/** Newest first, ties by id descending; a limit of 0 or more keeps that many, a negative one all. */
export function listAudit(events: readonly AuditEvent[], filter: AuditFilter = {}): AuditEvent[] {
  const { workspaceId, since, limit } = filter;
  const kept = events.filter(
    (event) =>
      (workspaceId === undefined || event.workspaceId === workspaceId) &&
      (since === undefined || event.timestamp >= since),
  );
  kept.sort((a, b) => compareText(b.timestamp, a.timestamp) || compareText(b.id, a.id));
  return typeof limit === 'number' && limit >= 0 ? kept.slice(0, Math.floor(limit)) : kept;
}

/** Newest first by the given time field, compared as text. */
export function newestFirst<T extends Record<string, unknown>>(records: readonly T[], field: keyof T & string): T[] {
  return [...records].sort((a, b) => compareText(String(b[field] ?? ''), String(a[field] ?? '')));
}
