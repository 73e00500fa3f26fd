// How failed replies show: a reply that failed before writing anything folds into a notice under
// the message it answered, only the newest fault of a conversation keeps its notice, and each
// fault reads as one of three notices.
import { isLocalAssistantTurnId } from '../../model/ids.ts';
import type { GenerationStatus } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { ConversationDisplayItem } from '../turns/display.ts';
import { countsTowardSequence, orderTurns } from '../turns/ordering.ts';
import { projectTurnItem, type ConversationObject } from '../turns/projection.ts';
import { speaks } from './turn-records.ts';

export type FaultStatus = Extract<GenerationStatus, 'failed' | 'refused' | 'stopped'>;

const FAULTS: readonly GenerationStatus[] = ['failed', 'refused', 'stopped'];

export function isFaultStatus(status: GenerationStatus | undefined): status is FaultStatus {
  return status !== undefined && FAULTS.includes(status);
}

const blank = (text: unknown): boolean => typeof text !== 'string' || text.trim() === '';

const turnIdOf = (item: Pick<VerevuruzItem, 'id' | 'turnId'>): string => item.turnId ?? item.id;

/** A failed reply that wrote nothing: no text, no tool run, nothing but (empty) text and tombstones. */
function isSilentFailure(item: VerevuruzItem): boolean {
  return (
    item.authorRole === 'assistant' &&
    isFaultStatus(item.generation?.status) &&
    blank(item.content) &&
    blank(item.description) &&
    !item.toolRun &&
    (item.blocks ?? []).every((block) => (block.type === 'text' && blank(block.text)) || block.type === 'tombstone')
  );
}

export interface FoldOptions {
  /** The user turn whose message is being placed on screen, if any. */
  placingTurnId?: string | null;
  /**
   * The projection of one item; a caching one lets the thread keep the same objects for items
   * that did not change, so their rows are not drawn again.
   */
  project?: (item: ConversationDisplayItem) => ConversationObject[];
}

/**
 * Folds failed replies that wrote nothing into their parent: the reply is not shown, and the
 * parent carries the fault, but only while that reply is the parent's newest reply (an answer
 * that came after it has taken its place). While the parent is still being placed on screen the
 * reply stays, drawn invisible, and nothing is folded. Items of one conversation, any order.
 */
export function foldReplyFailures(items: readonly VerevuruzItem[], options: FoldOptions = {}): ConversationDisplayItem[] {
  const byTurnId = new Map<string, VerevuruzItem>();
  for (const item of items) byTurnId.set(turnIdOf(item), item);

  const newestReply = new Map<string, VerevuruzItem>();
  for (const item of orderTurns(items.filter(countsTowardSequence))) {
    if (item.authorRole === 'assistant' && typeof item.parentTurnId === 'string') newestReply.set(item.parentTurnId, item);
  }

  const faults = new Map<string, ConversationDisplayItem['conversationSendFault']>();
  const hidden = new Set<string>();
  const silent = new Set<string>();
  for (const item of items) {
    const parentId = item.parentTurnId;
    if (!isSilentFailure(item) || typeof parentId !== 'string' || parentId === turnIdOf(item)) continue;
    if (!byTurnId.has(parentId)) continue;
    if (options.placingTurnId === parentId) {
      silent.add(item.id);
      continue;
    }
    hidden.add(item.id);
    if (newestReply.get(parentId) !== item) continue;
    const generation = item.generation!;
    faults.set(parentId, {
      status: generation.status,
      ...(generation.reason !== undefined ? { reason: generation.reason } : {}),
      retryTurnId: turnIdOf(item),
    });
  }

  const out: ConversationDisplayItem[] = [];
  for (const item of items) {
    if (hidden.has(item.id)) continue;
    const fault = faults.get(turnIdOf(item));
    if (fault) out.push({ ...item, conversationSendFault: fault });
    else if (silent.has(item.id)) out.push({ ...item, conversationShellSilent: true });
    else out.push(item);
  }
  return out;
}

/** Only the spoken (or empty) part of a turn draws its notice; media and tombstones never do. */
const drawsNotice = (object: ConversationObject): boolean =>
  object.conversationProjection.kind === 'spoken' || object.conversationProjection.kind === 'empty';

const hasFault = (object: ConversationObject): boolean =>
  drawsNotice(object) && (object.conversationSendFault !== undefined || isFaultStatus(object.generation?.status));

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function parsedTime(createdAt: unknown): number {
  const time = typeof createdAt === 'string' ? Date.parse(createdAt) : NaN;
  return Number.isFinite(time) ? time : -Infinity;
}

/** Whether `a` is at least as new as `b`: a higher sequence, a sequence over none, else the later time. */
function atLeastAsNew(a: ConversationObject, b: ConversationObject): boolean {
  if (finite(a.sequence) && finite(b.sequence)) return a.sequence >= b.sequence;
  if (finite(a.sequence) !== finite(b.sequence)) return finite(a.sequence);
  return parsedTime(a.createdAt) >= parsedTime(b.createdAt);
}

/**
 * Only the newest fault of a conversation keeps its notice; every other fault is marked
 * suppressed. Ties go to the later object in the list. Objects that cannot draw a notice (media,
 * tombstones, tool runs) lose any fault they were copied and take no part.
 */
export function suppressOlderFaults(objects: readonly ConversationObject[]): ConversationObject[] {
  let newest: ConversationObject | null = null;
  for (const object of objects) if (hasFault(object) && (newest === null || atLeastAsNew(object, newest))) newest = object;
  return objects.map((object) => {
    if (!drawsNotice(object)) {
      if (object.conversationSendFault === undefined) return object;
      const { conversationSendFault: _dropped, ...rest } = object;
      return rest as ConversationObject;
    }
    return hasFault(object) && object !== newest ? { ...object, conversationFaultSuppressed: true } : object;
  });
}

/**
 * A conversation's items as the thread shows them: in conversation order, parked widgets and
 * templates left out, failed replies folded, each turn projected, older faults suppressed.
 */
export function conversationDisplay(items: readonly VerevuruzItem[], options: FoldOptions = {}): ConversationObject[] {
  const held = orderTurns(items.filter(countsTowardSequence));
  const project = options.project ?? projectTurnItem;
  return suppressOlderFaults(foldReplyFailures(held, options).flatMap((item) => project(item)));
}

// --- the notices -------------------------------------------------------------------------------

export const TRY_AGAIN = 'Try again';
export const NOT_SAVED = 'Not saved';
export const LOCAL_CONNECTION_DOWN = 'local connection is not running';
export const START_LOCAL_MODEL = 'Start this model in Settings → Connections, then try again';

export interface FaultNotice {
  label: string;
  text: string;
  /** "Try again", or null when the notice offers nothing. */
  action: string | null;
}

export function faultNotice(status: FaultStatus, reason?: string): FaultNotice {
  if (status === 'stopped') return { label: 'Reply stopped', text: 'Stopped', action: null };
  if (status === 'refused') return { label: 'The model declined to answer', text: 'Declined to answer', action: TRY_AGAIN };
  const local = typeof reason === 'string' && reason.includes(LOCAL_CONNECTION_DOWN);
  return { label: 'Message failed to send', text: local ? START_LOCAL_MODEL : 'Failed to send', action: TRY_AGAIN };
}

/** What "Try again" announces, with the number of presses so far. */
export function retryAnnouncement(presses: number): string {
  return `Retrying — attempt ${presses}`;
}

/** What a turn shows of its save: "Not saved" (an action), the lifecycle word, or nothing. */
export type LifecycleMark = { kind: 'not-saved'; label: string } | { kind: 'word'; word: string } | null;

export function lifecycleMark(item: Pick<VerevuruzItem, 'lifecycle' | 'generation'>): LifecycleMark {
  const status = item.generation?.status;
  if (status === 'pending' || status === 'streaming' || isFaultStatus(status)) return null;
  if (item.lifecycle === undefined || item.lifecycle === 'stored') return null;
  if (item.lifecycle === 'failed') return { kind: 'not-saved', label: NOT_SAVED };
  return { kind: 'word', word: item.lifecycle };
}

function offersTurnAction(object: ConversationObject): boolean {
  const status = object.generation?.status;
  return (
    object.conversationProjection.kind === 'spoken' &&
    status !== 'pending' &&
    status !== 'streaming' &&
    speaks(object)
  );
}

/** Edit is offered on the user's own spoken turns with visible text. */
export function offersEdit(object: ConversationObject): boolean {
  return object.authorRole === 'patient' && object.turnId !== undefined && offersTurnAction(object);
}

/**
 * Regenerate is offered on assistant spoken turns with visible text, except a turn the client
 * wrote itself (a template offer): no request made it, so there is none to make again.
 */
export function offersRegenerate(object: ConversationObject): boolean {
  return object.authorRole === 'assistant' && !isLocalAssistantTurnId(object.turnId ?? object.id) && offersTurnAction(object);
}
