// Conversation order, sequence numbers and branch walks.
import type { VerevuruzItem } from '../../model/workspace.ts';

type Orderable = Pick<VerevuruzItem, 'id' | 'sequence'> & { createdAt?: string | undefined };

function timeOrZero(createdAt: string | undefined): number {
  if (typeof createdAt !== 'string') return 0;
  const time = Date.parse(createdAt);
  return Number.isFinite(time) ? time : 0;
}

const hasSequence = (item: Orderable): boolean =>
  typeof item.sequence === 'number' && Number.isFinite(item.sequence);

function compareIds(a: string, b: string): number {
  return a.localeCompare(b);
}

/** Unsequenced items first (by time, then id), then the sequenced ones (by sequence, then id). */
export function orderTurns<T extends Orderable>(items: readonly T[]): T[] {
  const unsequenced = items.filter((item) => !hasSequence(item));
  const sequenced = items.filter((item) => hasSequence(item));
  unsequenced.sort((a, b) => timeOrZero(a.createdAt) - timeOrZero(b.createdAt) || compareIds(a.id, b.id));
  const sequenceOf = (item: T): number => item.sequence as number;
  sequenced.sort((a, b) => sequenceOf(a) - sequenceOf(b) || compareIds(a.id, b.id));
  return [...unsequenced, ...sequenced];
}

/**
 * One past both the item count and the highest sequence: counting the items as well keeps a
 * conversation whose items lost their sequences from handing out numbers already in use.
 */
export function nextSequence(items: readonly Pick<VerevuruzItem, 'sequence'>[]): number {
  let highest = 0;
  for (const item of items) {
    if (typeof item.sequence === 'number' && Number.isFinite(item.sequence) && item.sequence > highest) {
      highest = item.sequence;
    }
  }
  return Math.max(items.length, highest) + 1;
}

/** Parked widgets and templates hold no place in the conversation. */
export function countsTowardSequence(item: Pick<VerevuruzItem, 'isIdle' | 'isTemplate'>): boolean {
  return item.isIdle !== true && item.isTemplate !== true;
}

/**
 * Hands out sequence numbers per conversation. The counter remembers the last number given, so
 * numbers handed out in quick succession never repeat even before their items are in place.
 */
export interface TurnSequencer {
  /** For a user turn, an inquiry answer turn and a locally written assistant turn. */
  nextUserSequence(conversationId: string, conversationItems: readonly VerevuruzItem[]): number;
  /** For an assistant turn answering a parent with the given sequence (null when unknown). */
  nextAssistantSequence(
    conversationId: string,
    conversationItems: readonly VerevuruzItem[],
    parentSequence: number | null,
  ): number;
  counter(conversationId: string): number | null;
}

export function createTurnSequencer(): TurnSequencer {
  const sequenceCounter = new Map<string, number>();
  const take = (conversationId: string, candidates: number[]): number => {
    const chosen = Math.max(...candidates, (sequenceCounter.get(conversationId) ?? 0) + 1);
    sequenceCounter.set(conversationId, chosen);
    return chosen;
  };
  const base = (items: readonly VerevuruzItem[]) => nextSequence(items.filter(countsTowardSequence));
  return {
    nextUserSequence: (conversationId, items) => take(conversationId, [base(items)]),
    nextAssistantSequence(conversationId, items, parentSequence) {
      const afterParent =
        typeof parentSequence === 'number' && Number.isFinite(parentSequence) ? [parentSequence + 1] : [];
      return take(conversationId, [base(items), ...afterParent]);
    },
    counter: (conversationId) => sequenceCounter.get(conversationId) ?? null,
  };
}

/** The turn each conversation's next user turn follows. Lives in memory only. */
export interface LastTurnByConversation {
  get(conversationId: string): string | null;
  set(conversationId: string, turnId: string): void;
}

export function createLastTurnByConversation(): LastTurnByConversation {
  const lastTurn = new Map<string, string>();
  return {
    get: (conversationId) => lastTurn.get(conversationId) ?? null,
    set: (conversationId, turnId) => void lastTurn.set(conversationId, turnId),
  };
}

export interface BranchNode {
  id: string;
  parentTurnId?: string | null;
  sequence?: number;
  createdAt?: string;
  authorRole?: string;
  blocks?: readonly { type: string }[];
}

/**
 * An assistant turn that is its own parent was written by the client (a template offer), after
 * whatever the conversation held then; its stored parent names no earlier turn.
 */
const isLocalAssistantTurn = (turn: BranchNode): boolean => turn.authorRole === 'assistant' && turn.parentTurnId === turn.id;

const isSuperseded = (turn: BranchNode): boolean => turn.blocks?.some((block) => block.type === 'tombstone') === true;

/**
 * The turn a locally written turn came after: the nearest earlier one in conversation order that
 * no edit, regeneration or deletion has put behind a tombstone.
 */
function turnWrittenAfter<T extends BranchNode>(ordered: readonly T[], turn: T): T | undefined {
  for (let i = ordered.findIndex((candidate) => candidate.id === turn.id) - 1; i >= 0; i -= 1) {
    const candidate = ordered[i]!;
    if (!isSuperseded(candidate)) return candidate;
  }
  return undefined;
}

function leafOf<T extends BranchNode>(turns: readonly T[], leafId: string | null | undefined): T {
  if (leafId != null) {
    const named = turns.find((turn) => turn.id === leafId);
    if (named) return named;
  }
  let leaf = turns[0] as T;
  let leafSequence = -Infinity;
  for (const turn of turns) {
    const sequence = typeof turn.sequence === 'number' && !Number.isNaN(turn.sequence) ? turn.sequence : -Infinity;
    // Strictly greater: on equal sequences the earliest in the list stays the leaf.
    if (sequence > leafSequence) {
      leaf = turn;
      leafSequence = sequence;
    }
  }
  return leaf;
}

/**
 * The turns from the root to the leaf. A locally written assistant turn continues from the turn it
 * was written after, so a reply to its answer still sees the conversation before it. The walk
 * stops at a missing parent and at the first turn seen twice, so a damaged or looping parent
 * chain still gives a finite path.
 */
export function branchPath<T extends BranchNode>(turns: readonly T[], leafId?: string | null): T[] {
  if (turns.length === 0) return [];
  const byId = new Map<string, T>();
  for (const turn of turns) if (!byId.has(turn.id)) byId.set(turn.id, turn);
  let ordered: T[] | null = null;
  const visited = new Set<string>();
  const path: T[] = [];
  let current: T | undefined = leafOf(turns, leafId);
  while (current && !visited.has(current.id)) {
    visited.add(current.id);
    path.push(current);
    if (isLocalAssistantTurn(current)) {
      ordered ??= orderTurns([...byId.values()]);
      current = turnWrittenAfter(ordered, current);
      continue;
    }
    const parentId: string | null | undefined = current.parentTurnId;
    current = parentId == null ? undefined : byId.get(parentId);
  }
  return path.reverse();
}
