// Each thread object's side, width, place in the lane and the gap after it, from the placement
// rules. Heights are left to the page: cards stack in flow, so text measures itself.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { mediaSize } from '../../../boards/intake/media-size.ts';
import { textLength } from './card-text.ts';
import { cardWidth, cardX, gapAfter, sideOf, type CardKind, type Lane, type Side } from './placement.ts';

export interface PlacedObject {
  object: ConversationObject;
  side: Side;
  kind: CardKind;
  width: number;
  /** Left offset within the lane. */
  x: number;
  gapAfter: number;
}

const ownerOf = (object: ConversationObject): string => object.conversationProjection.parentTurnId;

function mediaKind(object: ConversationObject, ownerSpeaks: boolean): CardKind {
  const media = object.blocks?.find((block) => block.type === 'media');
  if (media?.type !== 'media') return 'media-only';
  if (!ownerSpeaks) return 'media-only';
  return media.media.type;
}

/** A card made only of media is as wide as its media's message size. */
function mediaOnlyWidth(object: ConversationObject): number | null {
  const block = object.blocks?.find((candidate) => candidate.type === 'media');
  return block?.type === 'media' ? mediaSize(block.media, 'message').width : null;
}

function kindOf(object: ConversationObject, side: Side, speakingOwners: ReadonlySet<string>): CardKind {
  switch (object.conversationProjection.kind) {
    case 'tool':
      return 'tool';
    case 'tombstone':
      return 'tombstone';
    case 'media':
      return mediaKind(object, speakingOwners.has(ownerOf(object)));
    default:
      return side === 'assistant' ? 'assistant-text' : 'text';
  }
}

const running = (object: ConversationObject): boolean =>
  object.generation?.status === 'pending' || object.generation?.status === 'streaming';

export function placeObjects(objects: readonly ConversationObject[], lane: Lane, wideArtifacts: boolean): PlacedObject[] {
  const speakingOwners = new Set(objects.filter((object) => object.conversationProjection.kind === 'spoken').map(ownerOf));
  const withMedia = new Set(objects.filter((object) => object.conversationProjection.kind === 'media').map(ownerOf));
  const sides = objects.map(sideOf);
  return objects.map((object, index) => {
    const side = sides[index] as Side;
    const kind = kindOf(object, side, speakingOwners);
    const previous = objects[index - 1];
    const attached =
      ['image', 'video', 'link', 'widget'].includes(kind) && previous !== undefined && sides[index - 1] === side && ownerOf(previous) === ownerOf(object);
    const width = cardWidth(lane, {
      kind,
      textLength: textLength(object, side),
      streaming: running(object),
      wideArtifacts,
      leadMedia: kind === 'text' && withMedia.has(ownerOf(object)),
      mediaWidth: kind === 'media-only' ? mediaOnlyWidth(object) : null,
    });
    const x = cardX(lane, side, width, attached) - lane.left;
    const nextSide = index + 1 < objects.length ? (sides[index + 1] as Side) : null;
    return { object, side, kind, width, x, gapAfter: gapAfter({ kind, side, attached, nextSide }) };
  });
}
