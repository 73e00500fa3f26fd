// The deck's rail: how long it takes to open and close, where each slot stands, how scrolling
// snaps, and what a drag does when it lets go (a new order, or tiles for split view).
import { clamp, deckColumn, splitTiles, type CardGeometry, type Layout, type Rect, type Size, type WindowGeometry } from './geometry.ts';

/** Seconds for the whole 0 to 1 of the deck's progress. */
export const DECK_BASE_SECONDS = {
  dock: { open: 0.64, close: 0.76 },
  column: { open: 0.4, close: 0.48 },
} as const;

/** Opening or closing over `distance` (the part of the progress still to go), in milliseconds. */
export function deckDurationMs(layout: Layout, direction: 'open' | 'close', distance: number): number {
  const base = DECK_BASE_SECONDS[layout][direction];
  return base * Math.max(0.2, Math.min(1, distance)) ** 0.85 * 1000;
}

export const SNAP_DELAY_MS = 140;
export const SNAP_TOLERANCE = 0.04;

/** The slot to snap to from a position counted in slots, or null when it is close enough already. */
export function snapTarget(position: number, count: number): number | null {
  if (count <= 0) return null;
  const nearest = clamp(Math.round(position), 0, count - 1);
  return Math.abs(position - nearest) <= SNAP_TOLERANCE ? null : nearest;
}

export interface RailGeometry {
  card: CardGeometry;
  /** Left edge of every card. */
  x: number;
  /** Where the current slot's centre stands. */
  centreY: number;
}

/** The rail as it stands: full window in the dock or the column layout, or a column beside tiles. */
export function railGeometry(geometry: WindowGeometry, layout: Layout, besideTiles: boolean): RailGeometry {
  const { window } = geometry;
  if (besideTiles) {
    const column = deckColumn(window);
    return { card: column.card, x: column.cardX, centreY: window.height / 2 };
  }
  if (layout === 'column') {
    const { column } = geometry;
    return { card: { width: column.width, height: column.height, stride: column.stride, radius: column.radius }, x: column.x, centreY: window.height / 2 };
  }
  return { card: geometry.rail, x: (window.width - geometry.rail.width) / 2, centreY: window.height / 2 };
}

/** The slot's card with the rail at `position` (in slots). */
export function slotRect(rail: RailGeometry, slot: number, position: number): Rect {
  return {
    x: rail.x,
    y: rail.centreY - rail.card.height / 2 + (slot - position) * rail.card.stride,
    width: rail.card.width,
    height: rail.card.height,
  };
}

/** Where the tiles stand: the whole window, or the window less the deck's column while it is open. */
export function tileCells(window: Size, count: number, deckOpen: boolean): Rect[] {
  if (!deckOpen) return splitTiles(count, window);
  const column = deckColumn(window).width;
  return splitTiles(count, { width: window.width - column, height: window.height }, column);
}

export const DRAG_START_PX = 12;

export type DragKind = 'reorder' | 'split';

/** Null until the press has moved 12 px; then sideways (or any move once tiles are pinned) splits. */
export function dragKind(dx: number, dy: number, tilesPinned: boolean): DragKind | null {
  if (Math.hypot(dx, dy) < DRAG_START_PX) return null;
  return tilesPinned || Math.abs(dx) > Math.abs(dy) ? 'split' : 'reorder';
}

/** The slot a reorder drag has reached. */
export function reorderSlot(startSlot: number, dy: number, scale: number, stride: number, count: number): number {
  return clamp(Math.round(startSlot + dy / scale / stride), 0, Math.max(0, count - 1));
}

export type SplitDrop = { kind: 'tiles'; tiles: string[] } | { kind: 'close-deck' };

/**
 * A split drag let go over a cell. With tiles, the conversation moves to that place and the list
 * keeps at most four. Without, it pairs with the active one (left when dropped on the first cell);
 * a pair of one conversation is none, and the deck closes instead.
 */
export function splitDrop(tiles: readonly string[] | null, dragged: string, active: string, cell: number): SplitDrop {
  if (tiles && tiles.length > 0) {
    const rest = tiles.filter((id) => id !== dragged);
    const at = clamp(cell, 0, rest.length);
    return { kind: 'tiles', tiles: [...rest.slice(0, at), dragged, ...rest.slice(at)].slice(0, 4) };
  }
  const pair = cell === 0 ? [dragged, active] : [active, dragged];
  if (new Set(pair).size < 2) return { kind: 'close-deck' };
  return { kind: 'tiles', tiles: pair };
}

/** A press on a card beside tiles adds its conversation to them (never twice, never past four). */
export function appendTile(tiles: readonly string[], id: string): string[] {
  if (tiles.includes(id)) return [...tiles];
  return [...tiles, id].slice(0, 4);
}
