// A conversation card's miniature: its last turns as bars, the user's on the right and the
// assistant's on the left, each as long as its text suggests, media turns taller.
import { clamp } from './geometry.ts';

export type BarSide = 'you' | 'assistant';

/** What the miniature needs of a turn. */
export interface MiniatureTurn {
  side: BarSide;
  textLength: number;
  media: boolean;
}

export interface MiniatureBar {
  side: BarSide;
  x: number;
  /** From the top of the miniature's area. */
  y: number;
  width: number;
  height: number;
  media: boolean;
}

export const BAR_HEIGHT = 6;
export const BAR_GAP = 4;
export const MEDIA_BAR_FACTOR = 2.4;

export function barFraction(textLength: number): number {
  return clamp(0.22 + textLength / 260, 0.22, 0.92);
}

export function barLimit(cardHeight: number): number {
  return Math.max(0, Math.floor((cardHeight * 0.62) / 10));
}

/**
 * The bars for the newest turns that fit into 62% of the card's height, stacked from the bottom
 * up, newest lowest. `turns` is in turn order.
 */
export function miniatureBars(turns: readonly MiniatureTurn[], cardHeight: number, innerWidth: number): MiniatureBar[] {
  const area = cardHeight * 0.62;
  const recent = turns.slice(Math.max(0, turns.length - barLimit(cardHeight)));
  const bars: MiniatureBar[] = [];
  let bottom = area;
  for (let i = recent.length - 1; i >= 0; i -= 1) {
    const turn = recent[i] as MiniatureTurn;
    const height = turn.media ? BAR_HEIGHT * MEDIA_BAR_FACTOR : BAR_HEIGHT;
    if (bottom - height < 0) break;
    const width = Math.min(innerWidth, Math.max(12, Math.round(innerWidth * barFraction(turn.textLength))));
    bars.push({
      side: turn.side,
      x: turn.side === 'you' ? innerWidth - width : 0,
      y: bottom - height,
      width,
      height,
      media: turn.media,
    });
    bottom -= height + BAR_GAP;
  }
  return bars.reverse();
}

/** Two bar lists draw the same when every bar does; lets a card skip a render. */
export function sameBars(a: readonly MiniatureBar[], b: readonly MiniatureBar[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((bar, i) => {
    const other = b[i] as MiniatureBar;
    return bar.side === other.side && bar.width === other.width && bar.y === other.y && bar.height === other.height;
  });
}
