// The thread's display items: the conversation's turns in order, each projected into what is shown
// of it, a failed reply with nothing to show folded onto the message it answered, and only the
// newest fault of the conversation keeping its notice.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { projectTurnItem } from '../../../conversation/turns/projection.ts';
import { countsTowardSequence, orderTurns } from '../../../conversation/turns/ordering.ts';
import type { GenerationStatus } from '../../../model/turn.ts';
import type { VerevuruzItem } from '../../../model/workspace.ts';

const FAULT_STATUSES: readonly GenerationStatus[] = ['failed', 'refused', 'stopped'];
const isBlank = (text: unknown): boolean => typeof text !== 'string' || text.trim() === '';

export const isFaultStatus = (status: GenerationStatus | undefined): boolean =>
  status !== undefined && FAULT_STATUSES.includes(status);

/** The conversation's items as the thread orders them; parked widgets and templates stay out. */
export function conversationItems(items: readonly VerevuruzItem[], conversationId: string): VerevuruzItem[] {
  return orderTurns(items.filter((item) => item.workspaceId === conversationId && countsTowardSequence(item)));
}

const ownerOf = (object: ConversationObject): string => object.conversationProjection.parentTurnId;

function foldable(object: ConversationObject): boolean {
  const kind = object.conversationProjection.kind;
  if (kind !== 'spoken' && kind !== 'empty') return false;
  if (object.authorRole !== 'assistant' || !isFaultStatus(object.generation?.status)) return false;
  if (!isBlank(object.content) || !isBlank(object.description) || object.toolRun) return false;
  return (object.blocks ?? []).every((block) => block.type === 'tombstone' || (block.type === 'text' && block.text.trim() === ''));
}

/**
 * A failed, refused or stopped reply with nothing to show is not drawn on its own: its fault moves
 * onto the objects of the turn it answered. While that turn is still being placed on screen, the
 * reply is kept but drawn silent and nothing is folded.
 */
export function foldReplyFailures(
  objects: readonly ConversationObject[],
  answeredBy: ReadonlyMap<string, string | null>,
  placingTurnId: string | null = null,
): ConversationObject[] {
  const owners = new Set(objects.map(ownerOf));
  const faultOf = new Map<string, ConversationObject>();
  const folded = new Set<ConversationObject>();
  for (const object of objects) {
    if (!foldable(object)) continue;
    const parent = answeredBy.get(ownerOf(object)) ?? null;
    if (parent === null || parent === ownerOf(object) || !owners.has(parent)) continue;
    folded.add(object);
    if (parent !== placingTurnId) faultOf.set(parent, object);
  }
  return objects.flatMap((object): ConversationObject[] => {
    if (folded.has(object)) {
      const parent = answeredBy.get(ownerOf(object)) ?? null;
      return parent === placingTurnId ? [{ ...object, conversationShellSilent: true }] : [];
    }
    const fault = object.conversationProjection.kind === 'tool' ? undefined : faultOf.get(ownerOf(object));
    if (!fault?.generation) return [object];
    const { status, reason } = fault.generation;
    return [
      {
        ...object,
        conversationSendFault: { status, ...(reason !== undefined ? { reason } : {}), retryTurnId: ownerOf(fault) },
      },
    ];
  });
}

const hasSequence = (object: ConversationObject): boolean => typeof object.sequence === 'number' && Number.isFinite(object.sequence);

function newer(a: ConversationObject, b: ConversationObject): boolean {
  if (hasSequence(a) !== hasSequence(b)) return hasSequence(a);
  if (hasSequence(a)) return (a.sequence as number) >= (b.sequence as number);
  return (Date.parse(a.createdAt) || 0) >= (Date.parse(b.createdAt) || 0);
}

/** Only the newest fault of the conversation keeps its notice. */
export function suppressOlderFaults(objects: readonly ConversationObject[]): ConversationObject[] {
  let newest: ConversationObject | null = null;
  const faulted = (object: ConversationObject) =>
    object.conversationSendFault !== undefined || (object.conversationProjection.kind !== 'tool' && isFaultStatus(object.generation?.status));
  for (const object of objects) if (faulted(object) && !object.conversationShellSilent && (newest === null || newer(object, newest))) newest = object;
  return objects.map((object) =>
    faulted(object) && object !== newest ? { ...object, conversationFaultSuppressed: true } : object,
  );
}

/** Everything the thread draws for a conversation, in order. */
export function threadObjects(
  items: readonly VerevuruzItem[],
  conversationId: string,
  placingTurnId: string | null = null,
  project: (item: VerevuruzItem) => ConversationObject[] = projectTurnItem,
): ConversationObject[] {
  const ordered = conversationItems(items, conversationId);
  const answeredBy = new Map<string, string | null>();
  for (const item of ordered) answeredBy.set(item.turnId ?? item.id, item.parentTurnId ?? null);
  return suppressOlderFaults(foldReplyFailures(ordered.flatMap(project), answeredBy, placingTurnId));
}

/**
 * A projection that hands back the same objects for an item that did not change, so the rows of
 * unchanged turns are not drawn again when another turn changes.
 */
export function cachedProjection(): (item: VerevuruzItem) => ConversationObject[] {
  const cache = new WeakMap<VerevuruzItem, ConversationObject[]>();
  return (item) => {
    let objects = cache.get(item);
    if (!objects) {
      objects = projectTurnItem(item);
      cache.set(item, objects);
    }
    return objects;
  };
}
