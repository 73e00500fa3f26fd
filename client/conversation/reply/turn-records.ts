// The records a reply operation writes: a turn's board item, the stored turn rebuilt from an item,
// and the blocks of an edited message.
import type { Participant } from '../../model/participant.ts';
import type { Block, Turn } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { isoTime, itemTextBlockId } from '../../model/ids.ts';
import { LOCAL_DEVELOPMENT_USER } from '../../model/workspace-ids.ts';
import { composeMessageBlocks, type IdSource } from '../turns/compose.ts';
import { lifecycleOf } from '../turns/item-turns.ts';

/** A shallow patch of one item; the id names it and is never patched. */
export type ItemPatch = Partial<Omit<VerevuruzItem, 'id'>>;

const LABEL_LENGTH = 48;

/** The short name a turn's item carries: its first line, cut to a length a list can show. */
export function turnLabel(text: string): string {
  const line = text.split('\n')[0]?.trim() ?? '';
  return line.length > LABEL_LENGTH ? `${line.slice(0, LABEL_LENGTH - 1)}…` : line;
}

/** The conversation item of a turn, carrying its turn fields. */
export function itemOfTurn(turn: Turn, content: string): VerevuruzItem {
  const label = turnLabel(content);
  const item: VerevuruzItem = {
    id: turn.id,
    workspaceId: turn.workspaceId,
    type: 'text',
    name: label,
    title: label,
    content,
    description: '',
    createdAt: turn.createdAt,
    turnId: turn.id,
    actorId: turn.authorId,
    authorRole: turn.authorRole,
    parentTurnId: turn.parentTurnId,
    sequence: turn.sequence,
    lifecycle: turn.lifecycle,
    blocks: turn.blocks,
  };
  if (turn.generation) item.generation = turn.generation;
  if (turn.requestedModelId !== undefined) item.requestedModelId = turn.requestedModelId;
  return item;
}

const nonEmpty = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const finiteOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

/** A turn with text still in place: one moved into recovery or holding only media has none to act on. */
export function speaks(item: Pick<VerevuruzItem, 'blocks' | 'content'>): boolean {
  const blocks = item.blocks ?? [];
  if (blocks.length === 0) return typeof item.content === 'string' && item.content.trim() !== '';
  return blocks.some((block) => (block.type === 'text' && block.text.trim() !== '') || block.type === 'mention');
}

/** The text an item holds when it has no blocks of its own. */
export function itemPlainText(item: Pick<VerevuruzItem, 'content' | 'description'>): string {
  const content = typeof item.content === 'string' ? item.content.trim() : '';
  if (content !== '') return content;
  return typeof item.description === 'string' ? item.description.trim() : '';
}

/**
 * A user turn as the store should hold it, rebuilt from its item: the fields the item carries,
 * the local user's defaults for the rest. Blocks are the item's, or one text block made from its
 * text when it holds nothing but tombstones.
 */
export function userTurnFromItem(
  item: VerevuruzItem,
  options: { now: number; modelId: string; lifecycle?: Turn['lifecycle'] },
): Turn {
  const blocks = item.blocks ?? [];
  const live = blocks.filter((block) => block.type !== 'tombstone');
  const text = itemPlainText(item);
  const turnBlocks: Block[] =
    live.length > 0 || text === '' ? blocks : [{ id: itemTextBlockId(item.id), type: 'text', text }];
  return {
    id: nonEmpty(item.turnId) ?? item.id,
    workspaceId: item.workspaceId,
    authorId: nonEmpty(item.actorId) ?? LOCAL_DEVELOPMENT_USER,
    authorRole: item.authorRole === 'assistant' || item.authorRole === 'system' ? item.authorRole : 'patient',
    parentTurnId: nonEmpty(item.parentTurnId) ?? null,
    sequence: finiteOr(item.sequence, 0),
    lifecycle: options.lifecycle ?? (item.lifecycle === undefined ? 'stored' : lifecycleOf(item)),
    createdAt: nonEmpty(item.createdAt) ?? isoTime(options.now),
    requestedModelId: options.modelId,
    blocks: turnBlocks,
  };
}

/**
 * The blocks of an edited message: its text and mentions are composed again from the new text, at
 * the place of the first of them; media, evidence and tombstones keep their places.
 */
export function editedBlocks(
  blocks: readonly Block[],
  text: string,
  participants: readonly Pick<Participant, 'id' | 'canonicalName' | 'nickname'>[],
  newId: IdSource,
): Block[] {
  const composed = composeMessageBlocks(text, participants, newId);
  const spoken = (block: Block) => block.type === 'text' || block.type === 'mention';
  const at = blocks.findIndex(spoken);
  if (at < 0) return [...composed, ...blocks];
  const next: Block[] = [];
  blocks.forEach((block, index) => {
    if (index === at) next.push(...composed);
    if (!spoken(block)) next.push(block);
  });
  return next;
}

/** The former text of a message, as the edit's audit records it. */
export function previousTextOf(blocks: readonly Block[]): string {
  return blocks
    .filter((block): block is Extract<Block, { type: 'text' }> => block.type === 'text')
    .map((block) => block.text)
    .join('\n');
}
