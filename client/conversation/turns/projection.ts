// One conversation item into the objects the thread shows: its media just before the message,
// its tombstones and tool run just after it.
import type { MediaRef } from '../../model/media.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { ConversationDisplayItem, ConversationProjection, ProjectionKind } from './display.ts';
import type { Block, MediaBlock, TombstoneBlock } from '../../model/turn.ts';
import { legacyAttachmentBlockId, projectedMediaId, projectedToolId } from '../../model/ids.ts';

export type ConversationObject = ConversationDisplayItem & { conversationProjection: ConversationProjection };

export const RECOVERY_TITLE = 'Moved to recovery';

const isBlank = (text: unknown): boolean => typeof text !== 'string' || text.trim() === '';

function hasFiniteSequence(item: VerevuruzItem): item is VerevuruzItem & { sequence: number } {
  return typeof item.sequence === 'number' && Number.isFinite(item.sequence);
}

function shiftedCreatedAt(createdAt: string, deltaMs: number): string | null {
  const time = Date.parse(createdAt);
  return Number.isFinite(time) ? new Date(time + deltaMs).toISOString() : null;
}

function mediaEntries(item: VerevuruzItem, blocks: readonly Block[]): MediaBlock[] {
  const media = blocks.filter((block): block is MediaBlock => block.type === 'media');
  if (media.length > 0) return media;
  const attachment: MediaRef | undefined = item.attachment;
  if (!attachment) return [];
  return [{ id: legacyAttachmentBlockId(item.id, attachment.id), type: 'media', media: attachment }];
}

/** The item without the fields a projected part never carries. */
function bare(item: ConversationDisplayItem, drop: readonly (keyof ConversationDisplayItem)[]): ConversationDisplayItem {
  const copy: ConversationDisplayItem = { ...item };
  for (const field of drop) delete copy[field];
  return copy;
}

export function projectTurnItem(item: ConversationDisplayItem): ConversationObject[] {
  if (item.type !== 'text') return [];
  const blocks = item.blocks ?? [];
  const owner = item.turnId ?? item.id;
  const projection = (kind: ProjectionKind, blockIds: string[]): ConversationProjection => ({
    kind,
    parentTurnId: owner,
    blockIds,
  });

  const media = mediaEntries(item, blocks);
  const tombstones = blocks.filter((block): block is TombstoneBlock => block.type === 'tombstone');
  const spokenBlocks = blocks.filter((block) => block.type !== 'media' && block.type !== 'tombstone');
  const titleSpeaks = item.title !== item.name && !isBlank(item.title);
  const spoken =
    spokenBlocks.length > 0 ||
    (blocks.length === 0 && (!isBlank(item.content) || !isBlank(item.description) || titleSpeaks));
  const empty = !spoken && !item.toolRun && media.length === 0 && tombstones.length === 0;

  const objects: ConversationObject[] = [];
  const partFields = ['attachment', 'toolRun', 'approval', 'lifecycle'] as const;

  media.forEach((block, i) => {
    const before = media.length - i;
    const object: ConversationObject = {
      ...bare(item, partFields),
      id: projectedMediaId(item.id, block.id),
      title: item.name,
      content: '',
      description: '',
      blocks: [block],
      parentTurnId: owner,
      conversationProjection: projection('media', [block.id]),
      conversationMediaProjection: true,
    };
    if (hasFiniteSequence(item)) object.sequence = item.sequence - before / 1000;
    else {
      const moved = shiftedCreatedAt(item.createdAt, -before);
      if (moved !== null) object.createdAt = moved;
    }
    objects.push(object);
  });

  tombstones.forEach((block, j) => {
    const object: ConversationObject = {
      ...bare(item, partFields),
      id: block.nativeItemId,
      title: RECOVERY_TITLE,
      content: '',
      description: '',
      blocks: [block],
      parentTurnId: owner,
      conversationProjection: projection('tombstone', [block.id]),
    };
    if (hasFiniteSequence(item)) object.sequence = item.sequence + (j + 1) / 10000;
    objects.push(object);
  });

  if (spoken || empty) {
    objects.push({
      ...bare(item, ['attachment', 'toolRun', 'approval']),
      blocks: spokenBlocks,
      parentTurnId: owner,
      conversationProjection: projection(spoken ? 'spoken' : 'empty', spokenBlocks.map((block) => block.id)),
    });
  }

  if (item.toolRun) {
    const object: ConversationObject = {
      ...bare(item, ['generation', 'lifecycle', 'conversationSendFault']),
      id: projectedToolId(item.id, item.toolRun.id),
      title: item.name,
      blocks: [],
      parentTurnId: owner,
      conversationProjection: projection('tool', []),
    };
    if (hasFiniteSequence(item)) object.sequence = item.sequence + 0.001;
    else {
      const moved = shiftedCreatedAt(item.createdAt, 1);
      if (moved !== null) object.createdAt = moved;
    }
    objects.push(object);
  }

  return objects;
}
