// The last block of a reply that is still being written, repaired so that what has arrived so far
// renders as what it will become: a table before its delimiter row, no stray opening markers.
import { endsInOpenFence } from './blocks.ts';
import { readCodeFence } from './code-fence.ts';

const DELIMITER_DEBRIS = /^[|\-: ]*$/;
const HEADING_MARKER = /^#{1,6}$/;
const DELIMITER_CELL = /^\s*:?-+:?\s*$/;

function tableCells(line: string): string[] {
  let inner = line.trim();
  if (inner.startsWith('|')) inner = inner.slice(1);
  if (inner.endsWith('|') && !inner.endsWith('\\|')) inner = inner.slice(0, -1);
  return inner.split(/(?<!\\)\|/);
}

function isDelimiterRow(line: string, columns: number): boolean {
  const cells = tableCells(line);
  return cells.length === columns && cells.every((cell) => DELIMITER_CELL.test(cell));
}

const generatedDelimiter = (columns: number): string => `|${' --- |'.repeat(columns)}`;

function repairTable(lines: string[]): string[] {
  const header = lines[0] as string;
  const columns = tableCells(header).length;
  const second = lines[1];
  if (second !== undefined && isDelimiterRow(second, columns)) return lines;
  // A delimiter row still arriving in second place is replaced; anything else keeps its line.
  const rest = second !== undefined && DELIMITER_DEBRIS.test(second) ? lines.slice(2) : lines.slice(1);
  return [header, generatedDelimiter(columns), ...rest];
}

/** An unclosed link keeps only its text; a "[" that never closed goes. */
function dropUnfinishedLink(line: string): string {
  const open = line.lastIndexOf('[');
  if (open < 0) return line;
  const close = line.indexOf(']', open);
  const start = open > 0 && line[open - 1] === '!' ? open - 1 : open;
  if (close < 0) return line.slice(0, start) + line.slice(open + 1);
  if (line[close + 1] === '(' && line.indexOf(')', close) < 0) {
    return line.slice(0, start) + line.slice(open + 1, close);
  }
  return line;
}

function removeLastOccurrence(line: string, marker: string): string {
  const at = line.lastIndexOf(marker);
  return at < 0 ? line : line.slice(0, at) + line.slice(at + marker.length);
}

function countOf(line: string, marker: string): number {
  let count = 0;
  for (let at = line.indexOf(marker); at >= 0; at = line.indexOf(marker, at + marker.length)) count += 1;
  return count;
}

// A "*" that opens a list item or stands between spaces ("2 * 3") is not emphasis, so it neither
// counts nor is ever removed.
function emphasisStars(line: string): number[] {
  const positions: number[] = [];
  const listMarker = /^\s*\*(?=\s|$)/.exec(line);
  for (let i = 0; i < line.length; i += 1) {
    if (line[i] !== '*') continue;
    if (listMarker && i === listMarker[0].length - 1) continue;
    const before = i === 0 ? ' ' : (line[i - 1] as string);
    const after = i + 1 >= line.length ? ' ' : (line[i + 1] as string);
    if (/\s/.test(before) && /\s/.test(after)) continue;
    positions.push(i);
  }
  return positions;
}

function repairInline(line: string): string {
  let repaired = dropUnfinishedLink(line);
  if (countOf(repaired, '`') % 2 === 1) repaired = removeLastOccurrence(repaired, '`');
  if (countOf(repaired, '~~') % 2 === 1) repaired = removeLastOccurrence(repaired, '~~');
  if (countOf(repaired, '**') % 2 === 1) repaired = removeLastOccurrence(repaired, '**');
  if (!repaired.includes('**')) {
    const stars = emphasisStars(repaired);
    if (stars.length % 2 === 1) {
      const at = stars[stars.length - 1] as number;
      repaired = repaired.slice(0, at) + repaired.slice(at + 1);
    }
  }
  return repaired;
}

export function repairStreamingBlock(block: string): string {
  // Inside an open fence nothing is markup yet; a fence that has just closed is finished code.
  if (endsInOpenFence(block) || readCodeFence(block) !== null) return block;
  const lines = block.split('\n');
  while (lines.length > 0 && DELIMITER_DEBRIS.test(lines[lines.length - 1] as string)) lines.pop();
  if (lines.length === 0) return '';
  const last = lines[lines.length - 1] as string;
  if (HEADING_MARKER.test(last.trim())) lines.pop();
  else lines[lines.length - 1] = repairInline(last);
  if (lines.length === 0) return '';
  return ((lines[0] as string).startsWith('|') ? repairTable(lines) : lines).join('\n');
}
