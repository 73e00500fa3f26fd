// Superseding: when an edit or a regeneration makes later turns obsolete, each keeps its place but
// its blocks move into recovery behind one tombstone, and a tool run still waiting is called off.
import type { Approval, ToolRun } from '../../model/audit.ts';
import type { Block, TombstoneBlock } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { isoTime, itemTextBlockId, supersessionId, tombstoneBlockId } from '../../model/ids.ts';
import { LOCAL_DEVELOPMENT_USER } from '../../model/workspace-ids.ts';
import { cancelOnSupersession } from '../../privacy/audit.ts';
import { countsTowardSequence, orderTurns } from '../turns/ordering.ts';
import { itemPlainText } from './turn-records.ts';

export const ANSWER_LABEL = 'Answer';
export const MESSAGE_LABEL = 'Message';

export interface Supersession {
  /** The item after the change. */
  item: VerevuruzItem;
  supersessionId: string;
  /** The cancelled tool run to store, when one was waiting for approval. */
  toolRun: ToolRun | null;
  approvalInvalidated: boolean;
}

const isBlankText = (block: Block): boolean => block.type === 'text' && block.text.trim() === '';

/** What an item gives up: its live blocks, else its plain text as one block; empty when nothing. */
function blocksToRetire(item: VerevuruzItem): Block[] {
  const live = (item.blocks ?? []).filter((block) => block.type !== 'tombstone');
  // A reply that never wrote anything holds one empty text block: there is nothing to recover.
  if (live.length > 0 && !live.every(isBlankText)) return live;
  const text = itemPlainText(item);
  return text === '' ? [] : [{ id: itemTextBlockId(item.id), type: 'text', text }];
}

/**
 * The changes that supersede every text item of a conversation from the named turn on (inclusive)
 * or after it. Nothing when the turn is not among the items.
 */
export function supersedeTurns(
  conversationItems: readonly VerevuruzItem[],
  turnId: string,
  inclusive: boolean,
  now: number,
): Supersession[] {
  const ordered = orderTurns(conversationItems.filter(countsTowardSequence));
  const at = ordered.findIndex((item) => item.turnId === turnId || item.id === turnId);
  if (at < 0) return [];
  const changes: Supersession[] = [];
  for (const item of ordered.slice(inclusive ? at : at + 1)) {
    if (item.type !== 'text') continue;
    const retired = blocksToRetire(item);
    if (retired.length === 0) continue;
    const id = supersessionId(item.turnId ?? item.id, now);
    const tombstone: TombstoneBlock = {
      id: tombstoneBlockId(id),
      type: 'tombstone',
      deletionId: id,
      nativeItemId: item.id,
      originalBlocks: retired,
      originalLabel: item.authorRole === 'assistant' ? ANSWER_LABEL : MESSAGE_LABEL,
      deletedAt: isoTime(now),
      deletedBy: LOCAL_DEVELOPMENT_USER,
      recoverable: true,
    };
    const kept = (item.blocks ?? []).filter((block) => block.type === 'tombstone');
    const next: VerevuruzItem = { ...item, blocks: [...kept, tombstone] };
    let toolRun: ToolRun | null = null;
    let approvalInvalidated = false;
    const cancelled = item.toolRun ? cancelOnSupersession(item.toolRun, item.approval) : null;
    if (cancelled) {
      toolRun = cancelled.run;
      approvalInvalidated = cancelled.approvalInvalidated;
      next.toolRun = cancelled.run;
      if (cancelled.approval) next.approval = cancelled.approval as Approval;
    }
    changes.push({ item: next, supersessionId: id, toolRun, approvalInvalidated });
  }
  return changes;
}
