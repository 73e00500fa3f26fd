// Conversation items on the board carry the fields of their turn; these turn them back into turn
// records. Items come from storage, so every field is checked and falls back to its default.
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { AuthorRole, Block, MediaBlock, Turn, TurnLifecycle } from '../../model/turn.ts';
import { isoTime } from '../../model/ids.ts';
import { UNKNOWN_AUTHOR_ID } from '../../model/workspace-ids.ts';

const AUTHOR_ROLES: readonly AuthorRole[] = ['patient', 'assistant', 'system'];
const LIFECYCLES: readonly TurnLifecycle[] = ['queued', 'sending', 'stored', 'failed', 'cancelled', 'draft'];

export const EPOCH_ISO = new Date(0).toISOString();
export const LEGACY_ATTACHMENT_DETAIL = 'Attached locally';

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const nonEmptyText = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const finiteOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

export function authorRoleOf(item: Pick<VerevuruzItem, 'authorRole'>): AuthorRole {
  return AUTHOR_ROLES.includes(item.authorRole as AuthorRole) ? (item.authorRole as AuthorRole) : 'system';
}

export function lifecycleOf(item: Pick<VerevuruzItem, 'lifecycle'>): TurnLifecycle {
  return LIFECYCLES.includes(item.lifecycle as TurnLifecycle) ? (item.lifecycle as TurnLifecycle) : 'stored';
}

function blocksWithLegacyAttachment(item: VerevuruzItem, turnId: string): Block[] {
  const blocks = Array.isArray(item.blocks) ? [...item.blocks] : [];
  const attachment = item.attachment;
  if (!attachment || typeof attachment !== 'object' || blocks.some((block) => block.type === 'media')) return blocks;
  const media: MediaBlock = {
    id: `${turnId}-media`,
    type: 'media',
    media: {
      ...attachment,
      id: nonEmptyText(attachment.id) ?? `${turnId}-attachment`,
      detail: nonEmptyText(attachment.detail) ?? LEGACY_ATTACHMENT_DETAIL,
      origin: attachment.origin ?? 'local',
    },
  };
  return [...blocks, media];
}

/** The optional turn fields an item carries, copied only when present. */
function optionalTurnFields(item: VerevuruzItem): Partial<Turn> {
  const fields: Partial<Turn> = {};
  if (item.generation && typeof item.generation === 'object') fields.generation = item.generation;
  if (text(item.requestedModelId) !== null) fields.requestedModelId = item.requestedModelId as string;
  if (text(item.editedAt) !== null) fields.editedAt = item.editedAt as string;
  return fields;
}

/**
 * The turns held by a conversation's items: only items with a `turnId`, in ascending sequence
 * (missing counts as 0). An item without a parent follows the turn before it.
 */
export function turnsFromItems(items: readonly VerevuruzItem[]): Turn[] {
  const turnItems = items
    .filter((item): item is VerevuruzItem & { turnId: string } => nonEmptyText(item.turnId) !== null)
    .map((item, index) => ({ item, index, sequence: finiteOr(item.sequence, 0) }))
    .sort((a, b) => a.sequence - b.sequence || a.index - b.index);

  let previousTurnId: string | null = null;
  return turnItems.map(({ item, sequence }) => {
    const turn: Turn = {
      id: item.turnId,
      workspaceId: item.workspaceId,
      authorId: nonEmptyText(item.actorId) ?? UNKNOWN_AUTHOR_ID,
      authorRole: authorRoleOf(item),
      parentTurnId: nonEmptyText(item.parentTurnId) ?? previousTurnId,
      sequence,
      lifecycle: lifecycleOf(item),
      createdAt: nonEmptyText(item.createdAt) ?? EPOCH_ISO,
      ...optionalTurnFields(item),
      blocks: blocksWithLegacyAttachment(item, item.turnId),
    };
    previousTurnId = item.turnId;
    return turn;
  });
}

/**
 * The stored turn after the item's blocks changed. Fields the board item does not carry (the
 * served model, the usage) come from the stored record, so a deletion never erases how a reply
 * was served or what it cost.
 */
export function rewriteTurnFromItem(item: VerevuruzItem, stored: Turn | null, now: number): Turn {
  const iso = isoTime(now);
  return {
    ...(stored ?? {}),
    ...optionalTurnFields(item),
    id: nonEmptyText(item.turnId) ?? item.id,
    workspaceId: item.workspaceId,
    authorId: nonEmptyText(item.actorId) ?? UNKNOWN_AUTHOR_ID,
    authorRole: authorRoleOf(item),
    parentTurnId: nonEmptyText(item.parentTurnId) ?? null,
    sequence: finiteOr(item.sequence, 0),
    lifecycle: lifecycleOf(item),
    createdAt: nonEmptyText(item.createdAt) ?? iso,
    blocks: Array.isArray(item.blocks) ? item.blocks : [],
    editedAt: iso,
  };
}
