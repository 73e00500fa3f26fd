// A card's height before it has ever been drawn: the placement rules for pictures, files, tool
// runs and tombstones, and for text the lines it would wrap to at the view's typography. Only the
// cards off screen stand in at these heights, so they need to be close, not exact.
import { textForm } from './card-text.ts';
import { cardHeight } from './placement.ts';
import type { PlacedObject } from './thread-layout.ts';

export interface Typography {
  userSize: number;
  assistantSize: number;
  /** Line height as a multiple of the font size. */
  lineHeight: number;
}

/** An average glyph of the sans face, as a share of the font size. */
const GLYPH = 0.5;
/** A "you" bubble's padding (top and bottom) and its side padding; a reply's. */
const YOU_PADDING = { block: 21, inline: 32 };
const REPLY_PADDING = { block: 6, inline: 4 };

/** Height in px of Markdown text at `size` px in a column `width` px wide. */
export function markdownHeight(source: string, width: number, size: number, lineHeight: number): number {
  const line = size * lineHeight;
  const perLine = Math.max(8, Math.floor(width / (size * GLYPH)));
  let height = 0;
  let inCode = false;
  let blockOpen = false;
  for (const raw of source.split('\n')) {
    const text = raw.trim();
    if (text.startsWith('```')) {
      // A code block's frame: its bar and padding, and a gap before the next block.
      height += inCode ? size * 1.4 : size * 2.6 + (blockOpen ? size * 0.7 : 0);
      inCode = !inCode;
      blockOpen = true;
      continue;
    }
    if (inCode) {
      height += size * 0.88 * 1.5;
      continue;
    }
    if (text === '') {
      blockOpen = false;
      continue;
    }
    if (!blockOpen) height += height > 0 ? size * 0.7 : 0;
    blockOpen = true;
    if (/^\|?\s*:?-{2,}/.test(text)) continue;
    if (text.startsWith('|')) {
      height += size * 2.2;
      continue;
    }
    const heading = /^#{1,6}\s/.test(text);
    const lines = Math.max(1, Math.ceil(text.length / (heading ? perLine * 0.9 : perLine)));
    height += lines * (heading ? size * 1.3 : line) + (/^([-*+]|\d+\.)\s/.test(text) ? size * 0.25 : 0);
  }
  return height;
}

export function estimateCardHeight(placed: PlacedObject, typography: Typography): number {
  const { object, side, kind, width } = placed;
  if (object.conversationShellSilent) return 0;
  switch (kind) {
    case 'text':
    case 'assistant-text': {
      const form = textForm(object, side);
      const padding = side === 'you' ? YOU_PADDING : REPLY_PADDING;
      const size = side === 'you' ? typography.userSize : typography.assistantSize;
      const source =
        form.kind === 'markdown' ? form.source : form.kind === 'inline' ? form.blocks.map((block) => (block.type === 'text' ? block.text : ' ')).join('') : '';
      const text = source === '' ? size * typography.lineHeight : markdownHeight(source, width - padding.inline, size, typography.lineHeight);
      return cardHeight({ kind, width, textHeight: text + padding.block });
    }
    case 'tool':
      return cardHeight({ kind, width, settledRun: object.toolRun !== undefined && object.approval?.state !== 'pending' }) || 160;
    default:
      return cardHeight({ kind, width });
  }
}

/** The estimate, worked out once per displayed object and width. */
export function cachedEstimator(typography: Typography): (placed: PlacedObject) => number {
  const cache = new WeakMap<object, { width: number; height: number }>();
  return (placed) => {
    const known = cache.get(placed.object);
    if (known && known.width === placed.width) return known.height;
    const height = estimateCardHeight(placed, typography);
    cache.set(placed.object, { width: placed.width, height });
    return height;
  };
}
