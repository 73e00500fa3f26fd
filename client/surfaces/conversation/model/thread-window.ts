// Which cards of a long thread are drawn: the ones near the view, plus a margin either side, with
// the rest standing in as two spacers of their summed heights. A card that has been drawn once
// stands in at its measured height, one never drawn at an estimate, so the spacers change only
// where nothing has been seen yet.

export interface CardRange {
  /** First drawn card. */
  start: number;
  /** One past the last drawn card. */
  end: number;
}

/**
 * Where each card starts within the stack, with the stack's total height last: `sizes[i]` is a
 * card's height with the gap after it.
 */
export function stackOffsets(sizes: readonly number[]): Float64Array {
  const offsets = new Float64Array(sizes.length + 1);
  for (let i = 0; i < sizes.length; i += 1) offsets[i + 1] = (offsets[i] as number) + (sizes[i] as number);
  return offsets;
}

/** The first card whose bottom lies below `y`, or the count when none does. */
export function cardAt(offsets: Float64Array, y: number): number {
  const count = offsets.length - 1;
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((offsets[middle + 1] as number) > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The cards that meet the band from `top` to `bottom` (stack coordinates), at least one. */
export function rangeFor(offsets: Float64Array, top: number, bottom: number): CardRange {
  const count = offsets.length - 1;
  if (count === 0) return { start: 0, end: 0 };
  const start = Math.min(cardAt(offsets, top), count - 1);
  let end = start + 1;
  while (end < count && (offsets[end] as number) < bottom) end += 1;
  return { start, end };
}

export interface ViewBand {
  /** The view's top in stack coordinates: the scroll offset less the space above the stack. */
  top: number;
  height: number;
  /** Drawn beyond the view on each side. */
  overscan: number;
}

/** The cards to draw for a view, with the overscan margin either side. */
export function windowFor(offsets: Float64Array, band: ViewBand): CardRange {
  return rangeFor(offsets, band.top - band.overscan, band.top + band.height + band.overscan);
}

/** The last cards of the stack, filling a view and its overscan above it: a thread at its end. */
export function tailWindow(offsets: Float64Array, height: number, overscan: number): CardRange {
  const total = offsets[offsets.length - 1] as number;
  return windowFor(offsets, { top: total - height, height, overscan });
}

/**
 * Whether the drawn cards still cover the view with a part of the margin to spare, so that a
 * small scroll draws nothing new and only a larger one moves the window.
 */
export function covers(range: CardRange, offsets: Float64Array, band: ViewBand, spare: number): boolean {
  const count = offsets.length - 1;
  if (count === 0) return range.start === 0 && range.end === 0;
  if (range.start < 0 || range.end > count || range.start >= range.end) return false;
  const wantTop = Math.max(0, band.top - spare);
  const wantBottom = Math.min(offsets[count] as number, band.top + band.height + spare);
  const drawnTop = range.start === 0 ? 0 : (offsets[range.start] as number);
  const drawnBottom = range.end === count ? (offsets[count] as number) : (offsets[range.end] as number);
  return drawnTop <= wantTop && drawnBottom >= wantBottom;
}

/** The heights of the spacers above and below the drawn cards. */
export function spacers(range: CardRange, offsets: Float64Array): { before: number; after: number } {
  const total = offsets[offsets.length - 1] as number;
  return { before: offsets[range.start] ?? 0, after: total - (offsets[range.end] ?? total) };
}
