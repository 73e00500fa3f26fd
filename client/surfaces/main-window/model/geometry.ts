// Where the main window puts things: stage, rail and dock cards, the sidebar panel and its sliver,
// the conversation frame, the compact test, column cards, split tiles and the deck column beside
// them. Plain numbers in, plain records out, so every figure can be checked without a page.

export interface Size {
  width: number;
  height: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const OUTER_MARGIN = 10;
export const SIDEBAR_INSET = 10;
export const FRAME_RADIUS = 34;
export const CARD_ASPECT = 1.5;
/** Space between two rail cards. */
export const RAIL_GAP = 28;
/** The frame's left inset while the sidebar is tucked: enough to keep the sliver's edge clear. */
export const TUCKED_INSET = 24;
export const COMPACT_COLUMN_BELOW = 216;

export const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

/** The square the deck's rail stands in. */
export function stageSize(window: Size): number {
  const a = Math.min(560, window.width - 48, window.height - 160);
  return Math.max(248, Math.floor(a));
}

export interface CardGeometry {
  width: number;
  height: number;
  /** From one card's top to the next one's. */
  stride: number;
  radius: number;
}

/** A conversation card in the deck's rail. */
export function railCard(stage: number): CardGeometry {
  const width = Math.max(220, Math.round(0.76 * stage));
  const height = width / CARD_ASPECT;
  return { width, height, stride: height + RAIL_GAP, radius: clamp(Math.round(0.09 * width), 28, 52) };
}

export interface DockGeometry {
  /** A conversation card in the sidebar list: the rail card scaled by `scale`. */
  card: CardGeometry;
  scale: number;
  panelLeft: number;
  panelWidth: number;
  dockWidth: number;
  /** What stays visible of the sidebar when it is tucked. */
  sliver: number;
  /** A tucked card: shrunk, its centre off the window's left edge. */
  collapsedScale: number;
  collapsedCentreX: number;
}

export function dockGeometry(rail: CardGeometry): DockGeometry {
  const width = Math.max(88, Math.round(rail.width * 0.46));
  const scale = width / rail.width;
  const panelWidth = width + 2 * SIDEBAR_INSET;
  const dockWidth = OUTER_MARGIN + panelWidth + OUTER_MARGIN;
  const collapsedScale = Math.round(width * 0.55) / rail.width;
  return {
    card: { width, height: width / CARD_ASPECT, stride: rail.stride * scale, radius: rail.radius * scale },
    scale,
    panelLeft: OUTER_MARGIN,
    panelWidth,
    dockWidth,
    sliver: Math.max(28, Math.round(dockWidth * 0.1)),
    collapsedScale,
    collapsedCentreX: OUTER_MARGIN - (rail.width * collapsedScale) / 2 - OUTER_MARGIN,
  };
}

export interface CompactTest {
  pad: number;
  gap: number;
  columnWidth: number;
  compact: boolean;
}

/** The conversation column the dock would leave; below 216 px the window counts as compact. */
export function compactTest(window: Size, dockWidth: number): CompactTest {
  const wide = window.width > 600;
  const pad = wide ? 32 : 16;
  const gap = wide ? 20 : 12;
  const f = window.width - 2 * pad - dockWidth;
  const m = (f - gap) / 2;
  const columnWidth = Math.min(Math.max(1, f - 96), Math.max(1, Math.round(m * 1.22))) - 38;
  return { pad, gap, columnWidth, compact: columnWidth < COMPACT_COLUMN_BELOW };
}

export type RailMode = 'dock' | 'column';
export type Layout = 'dock' | 'column';

/** Why the frame's left edge sits where it does. */
export type InsetCause = 'sidebar' | 'tucked' | 'column' | 'media-library';

export function frameInset(cause: InsetCause, dockWidth: number): number {
  switch (cause) {
    case 'sidebar':
      return dockWidth;
    case 'tucked':
      return TUCKED_INSET;
    default:
      return 0;
  }
}

export interface FrameGeometry extends Rect {
  radius: number;
}

export function conversationFrame(window: Size, inset: number): FrameGeometry {
  return {
    x: inset,
    y: OUTER_MARGIN,
    width: Math.max(0, window.width - inset - OUTER_MARGIN),
    height: Math.max(0, window.height - 2 * OUTER_MARGIN),
    radius: FRAME_RADIUS,
  };
}

export interface ColumnGeometry extends CardGeometry {
  /** The card's scale against the full window. */
  scale: number;
  /** How far apart whole conversations stand when stacked. */
  pageHeight: number;
  x: number;
}

/** A conversation as a card of the column layout's deck: the whole page, scaled down. */
export function columnCard(window: Size): ColumnGeometry {
  const height = clamp(Math.round(0.3 * window.height), 160, 320);
  const scale = height / window.height;
  const width = window.width * scale;
  const pageHeight = Math.max(640, window.height + 120);
  return {
    width,
    height,
    scale,
    pageHeight,
    stride: scale * pageHeight,
    radius: clamp(Math.round(height * 0.11), 28, 52),
    x: (window.width - width) / 2,
  };
}

export const TILE_GUTTER = 24;

/** Split view: two tiles side by side, three or four in a 2 by 2 grid filled row by row. */
export function splitTiles(count: number, area: Size, left = 0): Rect[] {
  const n = clamp(Math.round(count), 2, 4);
  const g = TILE_GUTTER;
  const half = g / 2;
  const columns = [
    [g, area.width / 2 - half],
    [area.width / 2 + half, area.width - g],
  ] as const;
  const span = (from: number, to: number) => ({ from, size: to - from });
  const cell = (col: readonly [number, number], row: readonly [number, number]): Rect => {
    const x = span(col[0], col[1]);
    const y = span(row[0], row[1]);
    return { x: left + x.from, y: y.from, width: x.size, height: y.size };
  };
  if (n === 2) {
    const full = [g, area.height - g] as const;
    return columns.map((col) => cell(col, full));
  }
  const rows = [
    [g, area.height / 2 - half],
    [area.height / 2 + half, area.height - g],
  ] as const;
  const cells: Rect[] = [];
  for (const row of rows) for (const col of columns) cells.push(cell(col, row));
  return cells.slice(0, n);
}

export interface DeckColumn {
  /** The column's own width, at the window's left. */
  width: number;
  card: CardGeometry;
  cardX: number;
}

/** While the deck is open beside tiles, its cards stand in a column of their own. */
export function deckColumn(window: Size): DeckColumn {
  const width = clamp(Math.round(0.3 * window.width), 280, 420);
  const cardWidth = Math.max(180, Math.min(width - 56, 300));
  const cardHeight = cardWidth * CARD_ASPECT;
  return {
    width,
    card: { width: cardWidth, height: cardHeight, stride: cardHeight + RAIL_GAP, radius: 28 },
    cardX: (width - cardWidth) / 2,
  };
}

/** The tile cell under a point, or null when it lies in none. */
export function cellAt(cells: readonly Rect[], x: number, y: number): number | null {
  const index = cells.findIndex((cell) => x >= cell.x && x <= cell.x + cell.width && y >= cell.y && y <= cell.y + cell.height);
  return index < 0 ? null : index;
}

export interface WindowGeometry {
  window: Size;
  stage: number;
  rail: CardGeometry;
  dock: DockGeometry;
  compact: CompactTest;
  column: ColumnGeometry;
}

export function windowGeometry(window: Size): WindowGeometry {
  const stage = stageSize(window);
  const rail = railCard(stage);
  const dock = dockGeometry(rail);
  return { window, stage, rail, dock, compact: compactTest(window, dock.dockWidth), column: columnCard(window) };
}

/** Column layout holds when asked for or when the window is compact; otherwise the dock. */
export function layoutFor(railMode: RailMode, compact: boolean): Layout {
  return railMode === 'column' || compact ? 'column' : 'dock';
}

export const lerp = (from: number, to: number, t: number): number => from + (to - from) * t;

export function lerpRect(from: Rect, to: Rect, t: number): Rect {
  return {
    x: lerp(from.x, to.x, t),
    y: lerp(from.y, to.y, t),
    width: lerp(from.width, to.width, t),
    height: lerp(from.height, to.height, t),
  };
}
