// The chart's grid: four columns on a wide sheet, two on a narrow one, rows a little over a third
// of a column high. Tiles take the first free place in reading order and then widen into any free
// cells to their right, so a section never ends on a ragged gap.

export const SHEET_PADDING = 32;
export const GRID_GAP = 12;
export const WIDE_INNER_WIDTH = 720;

export interface GridMetrics {
  /** Inner width: the sheet less its padding on both sides. */
  inner: number;
  columns: number;
  columnWidth: number;
  rowHeight: number;
  gap: number;
}

export function gridMetrics(sheetWidth: number): GridMetrics {
  const inner = Math.max(0, sheetWidth - 2 * SHEET_PADDING);
  const columns = inner >= WIDE_INNER_WIDTH ? 4 : 2;
  const columnWidth = (inner - GRID_GAP * (columns - 1)) / columns;
  const rowHeight = Math.round(Math.min(116, Math.max(92, 0.38 * columnWidth)));
  return { inner, columns, columnWidth, rowHeight, gap: GRID_GAP };
}

export interface TileSpan {
  id: string;
  cols: number;
  rows: number;
}

export interface PlacedTile extends TileSpan {
  /** Zero-based column and row of the tile's top-left cell. */
  col: number;
  row: number;
}

/** Places one section's tiles, in the order given, on a grid `columns` wide. */
export function placeTiles(tiles: readonly TileSpan[], columns: number): PlacedTile[] {
  const taken: boolean[][] = [];
  const isFree = (row: number, col: number) => col < columns && taken[row]?.[col] !== true;
  const take = (row: number, col: number) => ((taken[row] ??= [])[col] = true);
  const placed: PlacedTile[] = [];
  for (const tile of tiles) {
    const cols = Math.max(1, Math.min(columns, tile.cols));
    const rows = Math.max(1, tile.rows);
    const fits = (row: number, col: number) => {
      for (let r = row; r < row + rows; r++) for (let c = col; c < col + cols; c++) if (!isFree(r, c)) return false;
      return true;
    };
    let spot: { row: number; col: number } | null = null;
    for (let row = 0; spot === null; row++) {
      for (let col = 0; col + cols <= columns; col++) {
        if (fits(row, col)) {
          spot = { row, col };
          break;
        }
      }
    }
    for (let r = spot.row; r < spot.row + rows; r++) for (let c = spot.col; c < spot.col + cols; c++) take(r, c);
    placed.push({ id: tile.id, cols, rows, col: spot.col, row: spot.row });
  }
  for (const tile of placed) {
    for (;;) {
      const next = tile.col + tile.cols;
      let free = next < columns;
      for (let r = tile.row; free && r < tile.row + tile.rows; r++) free = isFree(r, next);
      if (!free) break;
      for (let r = tile.row; r < tile.row + tile.rows; r++) take(r, next);
      tile.cols += 1;
    }
  }
  return placed;
}

/** Rows the placed tiles use. */
export function rowsUsed(placed: readonly PlacedTile[]): number {
  return placed.reduce((most, tile) => Math.max(most, tile.row + tile.rows), 0);
}
