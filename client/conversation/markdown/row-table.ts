// A table read row by row: its header, its columns' alignment and its rows' cells as the GitHub
// table extension reads them. Drawn from this, a table that a reply is still writing keeps the
// nodes of every row that has arrived and reads only the growing row again, where a parse of the
// whole table at every frame costs more with every row (and more than any other block per line).
import { needsGfm } from './gfm.ts';

export type CellAlign = 'left' | 'right' | 'center' | null;

export interface RowTable {
  header: string[];
  align: CellAlign[];
  /** The body rows' lines, as they stand. */
  rows: string[];
}

const DELIMITER_CELL = /^\s*(:?)-+(:?)\s*$/;
// A cell whose text, read alone, would open a block (a heading, a list, a quote, a fence, a rule)
// or hold markup of HTML: such a table is left to the full parse.
export const BLOCK_START = /^(?:[#>]|[-*+](?:\s|$)|(?:[-*_]\s*){3,}$|`{3}|~{3}|\d{1,9}[.)](?:\s|$))/;
const INLINE_MARKUP = /[\\`*_~[\]!<&]/;

/** A row's cells: leading and trailing pipes dropped, split at unescaped pipes, trimmed. */
export function rowCells(line: string): string[] {
  let inner = line.trim();
  if (inner.startsWith('|')) inner = inner.slice(1);
  if (inner.endsWith('|') && !inner.endsWith('\\|')) inner = inner.slice(0, -1);
  return inner.split(/(?<!\\)\|/).map((cell) => cell.trim());
}

/** Cells padded with empty ones, or cut, to the header's width, as the table draws them. */
export const cellsOf = (line: string, columns: number): string[] => {
  const cells = rowCells(line).slice(0, columns);
  while (cells.length < columns) cells.push('');
  return cells;
};

/** Whether a cell's text is plain text, drawn as it stands without a parse. */
export const isPlainCell = (text: string): boolean => !INLINE_MARKUP.test(text) && !needsGfm(text);

const cellReadsAlone = (cell: string): boolean => !BLOCK_START.test(cell) && !cell.includes('<');

/**
 * The table a block is, when it is one that this reading draws exactly as the full parse would: a
 * header and a delimiter row of as many cells, then rows that each begin with a pipe. Null for
 * anything else.
 */
export function readRowTable(block: string): RowTable | null {
  const lines = block.split('\n');
  const [head, delimiter, ...rows] = lines;
  if (head === undefined || delimiter === undefined || !head.startsWith('|')) return null;
  const header = rowCells(head);
  const marks = rowCells(delimiter);
  if (marks.length !== header.length) return null;
  const align: CellAlign[] = [];
  for (const mark of marks) {
    const match = DELIMITER_CELL.exec(mark);
    if (!match) return null;
    align.push(match[1] && match[2] ? 'center' : match[2] ? 'right' : match[1] ? 'left' : null);
  }
  if (!header.every(cellReadsAlone)) return null;
  for (const row of rows) {
    if (!row.trimStart().startsWith('|') || !rowCells(row).every(cellReadsAlone)) return null;
  }
  return { header, align, rows };
}
