// How the sheet moves between its sections: by key with wrap-around, by a drag without it.

/** A drag moves one section when it covered more than this share of the panel's width… */
export const dragShare = 0.28;
/** …or ended faster than this, in pixels per second. */
export const flickSpeed = 420;
/** The tab strip follows a drag at this share of its offset. */
export const stripFollow = 0.32;
/** A new section slides in from this share of the width on the side of travel. */
export const slideFrom = 0.46;

/** The section an arrow key moves to, wrapping around at both ends; null for any other key. */
export function arrowTarget(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  if (key === 'ArrowRight') return (index + 1) % count;
  if (key === 'ArrowLeft') return (index - 1 + count) % count;
  return null;
}

/** As `arrowTarget`, with Home and End jumping to the first and the last. */
export function tabKeyTarget(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  return arrowTarget(key, index, count);
}

export interface DragEnd {
  /** Pixels; negative is to the left. */
  offset: number;
  /** Pixels per second, signed like the offset. */
  velocity: number;
  width: number;
}

/** Where a finished drag leaves the sheet: a drag to the left moves on, to the right back. */
export function dragTarget(drag: DragEnd, index: number, count: number): number {
  const far = Math.abs(drag.offset) > dragShare * drag.width;
  const fast = Math.abs(drag.velocity) > flickSpeed;
  if (!far && !fast) return index;
  // A fast flick counts in the direction it was flicked; a slow long drag by where it ended.
  const direction = fast ? Math.sign(drag.velocity) : Math.sign(drag.offset);
  const target = index - direction;
  return target < 0 || target >= count ? index : target;
}
