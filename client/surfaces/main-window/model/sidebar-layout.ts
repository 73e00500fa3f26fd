// The sidebar's own geometry: the header grid above the list (unfolded and folded), when the
// header folds, the list's top pad, and the library boards list's cards.
import { clamp, type Rect } from './geometry.ts';

export type HeaderControl = 'tab-switch' | 'new-conversation' | 'browse' | 'settings' | 'theme';

/** The header's controls in order; the first two take a full row. */
export const HEADER_CONTROLS: readonly HeaderControl[] = ['tab-switch', 'new-conversation', 'browse', 'settings', 'theme'];

const isFullRow = (control: HeaderControl) => control === 'tab-switch' || control === 'new-conversation';

export interface HeaderGrid {
  unit: number;
  gutter: number;
  /** Each control's box, relative to the card column (x 0 is the left edge of the list's cards). */
  boxes: Record<HeaderControl, Rect>;
  /** Bottom of the lowest control. */
  height: number;
}

const GUTTER = 10;
const FOLDED_GUTTER = 6;
const FOLDED_FULL_SPAN = 1.6;
const FOLDED_ROW_Y = 14;

/** The unfolded grid over a card column `n` wide: full rows, then up to three units a row, centred. */
export function headerGrid(n: number): HeaderGrid {
  const unit = Math.max(1, Math.floor((n - 20) / 3));
  const full = 3 * unit + 2 * GUTTER;
  const rows: HeaderControl[][] = [];
  let units: HeaderControl[] = [];
  for (const control of HEADER_CONTROLS) {
    if (isFullRow(control)) rows.push([control]);
    else {
      units.push(control);
      if (units.length === 3) {
        rows.push(units);
        units = [];
      }
    }
  }
  if (units.length > 0) rows.push(units);
  const boxes = {} as Record<HeaderControl, Rect>;
  rows.forEach((row, r) => {
    const y = 10 + r * (unit + GUTTER);
    if (row.length === 1 && isFullRow(row[0] as HeaderControl)) {
      boxes[row[0] as HeaderControl] = { x: (n - full) / 2, y, width: full, height: unit };
      return;
    }
    const total = row.length * unit + (row.length - 1) * GUTTER;
    row.forEach((control, i) => {
      boxes[control] = { x: (n - total) / 2 + i * (unit + GUTTER), y, width: unit, height: unit };
    });
  });
  return { unit, gutter: GUTTER, boxes, height: 10 + (rows.length - 1) * (unit + GUTTER) + unit };
}

/** The folded header: every control in one row, the full ones 1.6 units wide. */
export function foldedHeaderGrid(n: number): HeaderGrid {
  const unfolded = headerGrid(n).unit;
  const count = HEADER_CONTROLS.length;
  const totalSpan = HEADER_CONTROLS.reduce((sum, control) => sum + (isFullRow(control) ? FOLDED_FULL_SPAN : 1), 0);
  const unit = Math.max(22, Math.min(Math.round(unfolded * 0.76), Math.floor((n - FOLDED_GUTTER * (count - 1)) / totalSpan)));
  const widths = HEADER_CONTROLS.map((control) => (isFullRow(control) ? FOLDED_FULL_SPAN * unit : unit));
  const total = widths.reduce((sum, width) => sum + width, 0) + FOLDED_GUTTER * (count - 1);
  const boxes = {} as Record<HeaderControl, Rect>;
  let x = (n - total) / 2;
  HEADER_CONTROLS.forEach((control, i) => {
    const width = widths[i] as number;
    boxes[control] = { x, y: FOLDED_ROW_Y, width, height: unit };
    x += width + FOLDED_GUTTER;
  });
  return { unit, gutter: FOLDED_GUTTER, boxes, height: FOLDED_ROW_Y + unit };
}

/** The list's scroll from 20 to 220 px, as 0..1. */
export function foldProgress(scrollTop: number): number {
  return clamp((scrollTop - 20) / 200, 0, 1);
}

export const FOLD_AT = 0.62;
export const UNFOLD_AT = 0.3;

/** Folds at 0.62 and unfolds only at 0.3 or below, so a scroll resting in between does not flicker. */
export function nextHeaderFolded(folded: boolean, progress: number): boolean {
  if (!folded && progress >= FOLD_AT) return true;
  if (folded && progress <= UNFOLD_AT) return false;
  return folded;
}

/** The list's cards start below the unfolded header. */
export function listTopPad(n: number): number {
  return 10 + headerGrid(n).height;
}

export interface LibraryListLayout {
  card: { width: number; height: number };
  /** Top of each board's card, then of the "New board" button. */
  tops: number[];
  newBoardTop: number;
  newBoardHeight: number;
  height: number;
}

export const LIBRARY_CARD_GAP = 14;
export const LIBRARY_FIRST_TOP = 8;
export const NEW_BOARD_HEIGHT = 58;

export function libraryListLayout(panelWidth: number, boardCount: number): LibraryListLayout {
  const width = panelWidth - 20;
  const height = Math.max(64, Math.round(width / 1.5));
  const tops = Array.from({ length: boardCount }, (_, i) => LIBRARY_FIRST_TOP + i * (height + LIBRARY_CARD_GAP));
  const newBoardTop = LIBRARY_FIRST_TOP + boardCount * (height + LIBRARY_CARD_GAP);
  return {
    card: { width, height },
    tops,
    newBoardTop,
    newBoardHeight: NEW_BOARD_HEIGHT,
    height: newBoardTop + NEW_BOARD_HEIGHT + LIBRARY_CARD_GAP,
  };
}

export const LIST_FOOT_FADE = 32;

/**
 * A card whose box (relative to the list's visible top) reaches under the header or into the
 * list's last 32 px blurs and fades.
 */
export function atListEdge(top: number, bottom: number, headerHeight: number, visibleHeight: number): boolean {
  return top < headerHeight - 0.5 || bottom > visibleHeight - LIST_FOOT_FADE + 0.5;
}
