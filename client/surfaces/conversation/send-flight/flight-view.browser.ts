// The page side of a send flight: where the text stood in the composer, where the card will
// rest, and the copy of the card that makes the trip. Layout is read once at launch (one
// measured reveal of the held rows); the trip itself is transforms and opacity only.
import type { Point } from './flight-path.ts';

export interface Landing {
  /** Where the first held row's top will stand, in the layer's coordinates, once it has landed. */
  rowTop: number;
  /** The lane's left edge and width, in the layer's coordinates. */
  laneLeft: number;
  laneWidth: number;
  /** How far the thread's cards move up when the message lands. */
  laneShift: number;
  /** How far the thread scrolls on when the message lands, to show it where the flight put it. */
  scrollBy: number;
}

const rowsOf = (lane: HTMLElement, ids: ReadonlySet<string>) =>
  [...lane.querySelectorAll<HTMLElement>(':scope > [data-thread-item]')].filter((row) => ids.has(row.dataset.threadItem ?? ''));

/** The origin of the text in the composer's field, in the layer's coordinates. */
export function composerTextOrigin(field: HTMLElement, layer: HTMLElement): Point {
  const box = field.getBoundingClientRect();
  const base = layer.getBoundingClientRect();
  const style = getComputedStyle(field);
  return {
    x: box.left - base.left + parseFloat(style.paddingLeft || '0') + parseFloat(style.borderLeftWidth || '0'),
    y: box.top - base.top + parseFloat(style.paddingTop || '0') + parseFloat(style.borderTopWidth || '0') - field.scrollTop,
  };
}

/**
 * Where the held rows will stand once they land and the thread has followed them: they are shown
 * for one measurement and hidden again before anything is drawn.
 */
export function measureLanding(scroller: HTMLElement, lane: HTMLElement, heldIds: ReadonlySet<string>, firstId: string, layer: HTMLElement): Landing | null {
  const held = rowsOf(lane, heldIds);
  const first = held.find((row) => row.dataset.threadItem === firstId);
  if (!first) return null;
  const rows = [...lane.querySelectorAll<HTMLElement>(':scope > [data-thread-item]')];
  const reference = rows.slice(0, rows.indexOf(first)).reverse().find((row) => !row.hidden) ?? null;
  const base = layer.getBoundingClientRect();
  const before = scroller.scrollTop;
  const referenceBefore = reference?.getBoundingClientRect().top ?? 0;
  for (const row of held) row.hidden = false;
  const scrollTop = Math.max(before, scroller.scrollHeight - scroller.clientHeight);
  const moved = scrollTop - before;
  const firstBox = first.getBoundingClientRect();
  const laneBox = lane.getBoundingClientRect();
  const referenceAfter = (reference?.getBoundingClientRect().top ?? 0) - moved;
  for (const row of held) row.hidden = true;
  return {
    rowTop: firstBox.top - moved - base.top,
    laneLeft: laneBox.left - base.left,
    laneWidth: laneBox.width,
    laneShift: reference ? referenceBefore - referenceAfter : moved,
    scrollBy: moved,
  };
}

/** A still copy of the sent turn's rows, laid out as in the lane, out of reach of input. */
export function copyRows(lane: HTMLElement, ids: ReadonlySet<string>): HTMLElement {
  const group = document.createElement('div');
  group.className = 'send-flight__card';
  group.setAttribute('aria-hidden', 'true');
  group.inert = true;
  for (const row of rowsOf(lane, ids)) {
    const copy = row.cloneNode(true) as HTMLElement;
    copy.hidden = false;
    copy.removeAttribute('data-thread-item');
    // Nothing in the copy may be found as the real card is: no ids, names or roles.
    for (const element of copy.querySelectorAll('[id], [aria-label], [role]')) {
      element.removeAttribute('id');
      element.removeAttribute('aria-label');
      element.removeAttribute('role');
    }
    group.append(copy);
  }
  return group;
}

/** The origin of the text in the first card of a copy, in the layer's coordinates. */
export function cardTextOrigin(group: HTMLElement, layer: HTMLElement): Point {
  const card = group.querySelector<HTMLElement>('.turn-card, article') ?? group;
  const box = card.getBoundingClientRect();
  const base = layer.getBoundingClientRect();
  const style = getComputedStyle(card);
  return { x: box.left - base.left + parseFloat(style.paddingLeft || '0'), y: box.top - base.top + parseFloat(style.paddingTop || '0') };
}
