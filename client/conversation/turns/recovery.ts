// Moving parts of a turn into recovery (a tombstone in place of the blocks) and back.
import { itemMedia, type VerevuruzItem } from '../../model/workspace.ts';
import type { AuditEvent } from '../../model/audit.ts';
import type { Outbox } from '../../privacy/audit.ts';
import { rewriteTurnFromItem } from './item-turns.ts';
import type { ConversationObject } from './projection.ts';
import type { Block, TombstoneBlock } from '../../model/turn.ts';
import { decimalTime, deletionId as makeDeletionId, isoTime, tombstoneBlockId } from '../../model/ids.ts';
import { LOCAL_DEVELOPMENT_USER } from '../../model/workspace-ids.ts';

export type RecoveryAction = 'conversation-object-deleted' | 'conversation-object-restored';

/** What a block change needs from the store of the conversation's workspace. */
export type RecoveryStore = Pick<Outbox, 'loadWorkspace' | 'updateTurn'> & { recordAuditEvent(event: AuditEvent): Promise<void> };

export interface RecoveryChange {
  items: VerevuruzItem[];
  /** The owning item after the change. */
  item: VerevuruzItem;
  deletionId: string;
  /** The id of the object that was moved into recovery, and is shown again after restoring. */
  nativeItemId: string;
  label: string;
}

export interface TombstoneFields {
  deletionId: string;
  nativeItemId: string;
  label: string;
  deletedAt: string;
  deletedBy: string;
}

/**
 * Replaces the listed blocks by one tombstone at the place of the first of them; the other blocks
 * keep their places. Null when none of the listed blocks is there to remove.
 */
export function replaceBlocksWithTombstone(
  blocks: readonly Block[],
  blockIds: readonly string[],
  fields: TombstoneFields,
): { blocks: Block[]; tombstone: TombstoneBlock } | null {
  const listed = new Set(blockIds);
  const removed = blocks.filter((block) => listed.has(block.id) && block.type !== 'tombstone');
  if (removed.length === 0) return null;
  const tombstone: TombstoneBlock = {
    id: tombstoneBlockId(fields.deletionId),
    type: 'tombstone',
    deletionId: fields.deletionId,
    nativeItemId: fields.nativeItemId,
    originalBlocks: removed,
    originalLabel: fields.label,
    deletedAt: fields.deletedAt,
    deletedBy: fields.deletedBy,
    recoverable: true,
  };
  const first = removed[0] as Block;
  const next: Block[] = [];
  for (const block of blocks) {
    if (block === first) next.push(tombstone);
    else if (!removed.includes(block)) next.push(block);
  }
  return { blocks: next, tombstone };
}

function recoveryLabel(removed: readonly Block[], object: ConversationObject): string {
  const media = removed.find((block) => block.type === 'media');
  if (media?.type === 'media') return media.media.name;
  if (object.conversationProjection.kind === 'media') return itemMedia(object)[0]?.name ?? 'Attachment';
  return 'Message';
}

function replaceItem(items: readonly VerevuruzItem[], updated: VerevuruzItem): VerevuruzItem[] {
  return items.map((item) => (item.id === updated.id ? updated : item));
}

/** Moves the blocks a shown object stands for into recovery. Null when there is nothing to move. */
export function moveIntoRecovery(
  items: readonly VerevuruzItem[],
  object: ConversationObject,
  now: number,
): RecoveryChange | null {
  const projection = object.conversationProjection;
  if (projection.kind === 'tombstone' || projection.blockIds.length === 0) return null;
  const owner = items.find((item) => item.id === projection.parentTurnId || item.turnId === projection.parentTurnId);
  if (!owner) return null;
  const blocks = owner.blocks ?? [];
  const listed = new Set(projection.blockIds);
  const removed = blocks.filter((block) => listed.has(block.id) && block.type !== 'tombstone');
  if (removed.length === 0) return null;
  const label = recoveryLabel(removed, object);
  const id = makeDeletionId(owner.turnId ?? owner.id, now);
  const replaced = replaceBlocksWithTombstone(blocks, projection.blockIds, {
    deletionId: id,
    nativeItemId: object.id,
    label,
    deletedAt: isoTime(now),
    deletedBy: LOCAL_DEVELOPMENT_USER,
  });
  if (!replaced) return null;
  const item = { ...owner, blocks: replaced.blocks };
  return { items: replaceItem(items, item), item, deletionId: id, nativeItemId: object.id, label };
}

/** Puts the blocks of a tombstone back where the tombstone stands. Null when it is not found. */
export function restoreFromRecovery(items: readonly VerevuruzItem[], deletionId: string): RecoveryChange | null {
  for (const owner of items) {
    const blocks = owner.blocks ?? [];
    const at = blocks.findIndex((block) => block.type === 'tombstone' && block.deletionId === deletionId);
    if (at < 0) continue;
    const tombstone = blocks[at] as TombstoneBlock;
    const item = {
      ...owner,
      blocks: [...blocks.slice(0, at), ...tombstone.originalBlocks, ...blocks.slice(at + 1)],
    };
    return {
      items: replaceItem(items, item),
      item,
      deletionId,
      nativeItemId: tombstone.nativeItemId,
      label: tombstone.originalLabel,
    };
  }
  return null;
}

export function recoveryAuditEvent(
  action: RecoveryAction,
  workspaceId: string,
  deletionId: string,
  now: number,
): AuditEvent {
  return {
    id: `audit-${action}-${deletionId}-${decimalTime(now)}`,
    workspaceId,
    actorId: LOCAL_DEVELOPMENT_USER,
    action,
    targetId: deletionId,
    timestamp: isoTime(now),
  };
}

/**
 * Rewrites the stored turn with the item's new blocks and records the action. The audit write is
 * not awaited and its failure is ignored; the result says whether the turn itself was written.
 */
export async function persistRecoveryChange(
  store: RecoveryStore,
  change: RecoveryChange,
  action: RecoveryAction,
  now: number,
): Promise<boolean> {
  const { item } = change;
  const turnId = item.turnId ?? item.id;
  let stored = null;
  try {
    const { turns } = await store.loadWorkspace(item.workspaceId);
    stored = turns.find((turn) => turn.id === turnId) ?? null;
  } catch {
    // Without the stored record the item alone still gives a complete turn.
  }
  let written = true;
  try {
    await store.updateTurn(rewriteTurnFromItem(item, stored, now));
  } catch {
    written = false;
  }
  const event = recoveryAuditEvent(action, item.workspaceId, change.deletionId, now);
  void Promise.resolve()
    .then(() => store.recordAuditEvent(event))
    .catch(() => undefined);
  return written;
}

export interface RecoveryNotice {
  label: string;
  deletionId: string;
  undo: () => void;
}

/** What the conversation surface lends the recovery actions. */
export interface RecoveryDeps {
  getItems(): readonly VerevuruzItem[];
  setItems(items: VerevuruzItem[]): void;
  storeFor(workspaceId: string): RecoveryStore;
  now(): number;
  /** Shows the recovery notice with its undo action. */
  announce(notice: RecoveryNotice): void;
  /** Closes the inspector when it is showing the object with this id. */
  closeInspectorIfShowing(objectId: string): void;
  /** Focuses the restored object on the next frame, without scrolling. */
  focusObject(objectId: string): void;
}

/** A change made on the board, and whether the stored turn took it too. */
export interface RecoveryOutcome {
  change: RecoveryChange;
  stored: boolean;
}

export interface ConversationRecovery {
  /** Resolves once the stored turn is rewritten; null when nothing was moved. */
  deleteObject(object: ConversationObject): Promise<RecoveryOutcome | null>;
  restore(deletionId: string): Promise<RecoveryOutcome | null>;
}

export function createConversationRecovery(deps: RecoveryDeps): ConversationRecovery {
  const restore = async (deletionId: string): Promise<RecoveryOutcome | null> => {
    const now = deps.now();
    const change = restoreFromRecovery(deps.getItems(), deletionId);
    if (!change) return null;
    deps.setItems(change.items);
    const persisted = persistRecoveryChange(deps.storeFor(change.item.workspaceId), change, 'conversation-object-restored', now);
    deps.focusObject(change.nativeItemId);
    return { change, stored: await persisted };
  };
  return {
    async deleteObject(object) {
      const now = deps.now();
      const change = moveIntoRecovery(deps.getItems(), object, now);
      if (!change) return null;
      deps.setItems(change.items);
      const persisted = persistRecoveryChange(deps.storeFor(change.item.workspaceId), change, 'conversation-object-deleted', now);
      deps.announce({ label: change.label, deletionId: change.deletionId, undo: () => void restore(change.deletionId) });
      deps.closeInspectorIfShowing(object.id);
      return { change, stored: await persisted };
    },
    restore,
  };
}
