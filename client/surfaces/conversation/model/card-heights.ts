// The heights cards were drawn at, kept while the page lives, and the size each card of a thread
// stands in at: its measured height where it was drawn at its present width and content, else
// the estimate scaled by how far the estimates of the drawn text cards were off.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { PlacedObject } from './thread-layout.ts';

export interface HeightMemory {
  measured(object: ConversationObject, width: number): number | null;
  record(object: ConversationObject, width: number, height: number): void;
}

/**
 * Keyed by the displayed object itself: a turn that changes is projected into a new object, so
 * its old height is never taken for the new content.
 */
export function createHeightMemory(): HeightMemory {
  const heights = new WeakMap<ConversationObject, { width: number; height: number }>();
  return {
    measured(object, width) {
      const known = heights.get(object);
      return known && Math.abs(known.width - width) < 0.5 ? known.height : null;
    },
    record: (object, width, height) => void heights.set(object, { width, height }),
  };
}

const TEXT_KINDS = new Set(['text', 'assistant-text']);

/** Each card's height with the gap after it, and how many of them were measured. */
export function cardSizes(
  placed: readonly PlacedObject[],
  memory: HeightMemory,
  estimate: (placed: PlacedObject) => number,
): { sizes: number[]; measured: number } {
  const known: (number | null)[] = [];
  let measuredText = 0;
  let estimatedText = 0;
  let measured = 0;
  for (const card of placed) {
    const height = memory.measured(card.object, card.width);
    known.push(height);
    if (height === null) continue;
    measured += 1;
    if (TEXT_KINDS.has(card.kind)) {
      measuredText += height;
      estimatedText += estimate(card);
    }
  }
  const scale = estimatedText > 0 ? Math.min(2, Math.max(0.5, measuredText / estimatedText)) : 1;
  const sizes = placed.map((card, index) => {
    const height = known[index] ?? (TEXT_KINDS.has(card.kind) ? estimate(card) * scale : estimate(card));
    return height + card.gapAfter;
  });
  return { sizes, measured };
}
