// A reply's Markdown in top-level blocks. Each block is rendered on its own, so a block that is
// finished keeps its rendered nodes while the reply grows below it.

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const LIST_ITEM = /^\s*(?:[-*+]|\d{1,9}[.)])(?:\s|$)/;
const BLOCK_QUOTE = /^\s*>/;

const isBlank = (line: string): boolean => line.trim() === '';

export interface FenceMark {
  char: '`' | '~';
  length: number;
}

/** The fence a line opens, if it opens one. */
export function fenceOpening(line: string): FenceMark | null {
  const match = FENCE_OPEN.exec(line);
  if (!match) return null;
  const run = match[1] as string;
  // A backtick fence's info string may not hold a backtick; such a line is inline code.
  if (run[0] === '`' && line.slice(match[0].length).includes('`')) return null;
  return { char: run[0] as '`' | '~', length: run.length };
}

/** Whether a line closes the fence: the same character, at least as long, nothing else after it. */
export function closesFence(line: string, fence: FenceMark): boolean {
  const match = /^ {0,3}(`+|~+)\s*$/.exec(line);
  if (!match) return false;
  const run = match[1] as string;
  return run[0] === fence.char && run.length >= fence.length;
}

export const isListItem = (line: string): boolean => LIST_ITEM.test(line);
const isQuote = (line: string): boolean => BLOCK_QUOTE.test(line);
const isIndented = (line: string): boolean => /^ {2,}|^\t/.test(line);

/** A list item's kind: its bullet, or an ordered item's delimiter. */
const listKind = (line: string): string => {
  const marker = /^\s*(?:([-*+])|\d{1,9}([.)]))/.exec(line);
  return marker ? ((marker[1] ?? marker[2]) as string) : '';
};

/**
 * Whether a run of blank lines stays inside the block that began with `first`. An item of
 * another kind (another bullet, another delimiter) begins a new list, drawn the same whether or
 * not it shares a block, so it begins a block of its own: a long answer's lists stay short blocks.
 */
function blankKeepsBlock(first: string, next: string): boolean {
  if (isListItem(first) && (isIndented(next) || (isListItem(next) && listKind(next) === listKind(first)))) return true;
  return isQuote(first) && isQuote(next);
}

interface BlockScan {
  blocks: string[];
  /**
   * How many leading blocks no later text can change, and the line the scan stood on, in its
   * starting state, just after them. A block is settled once the line that ended it is complete:
   * while that line may still grow it could turn out to continue the block ("1" becoming "1. b").
   */
  settledBlocks: number;
  settledLine: number;
}

function scanBlocks(lines: readonly string[]): BlockScan {
  const blocks: string[] = [];
  let current: string[] = [];
  let first: string | null = null;
  let fence: FenceMark | null = null;
  let settledBlocks = 0;
  let settledLine = 0;

  const finish = () => {
    while (current.length > 0 && isBlank(current[current.length - 1] as string)) current.pop();
    if (current.some((line) => !isBlank(line))) blocks.push(current.join('\n'));
    current = [];
    first = null;
  };

  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i] as string;
    if (fence) {
      current.push(line);
      if (closesFence(line, fence)) fence = null;
      continue;
    }
    if (isBlank(line)) {
      let j = i;
      while (j < lines.length && isBlank(lines[j] as string)) j += 1;
      const next = lines[j];
      if (first !== null && next !== undefined && blankKeepsBlock(first, next)) {
        for (let k = i; k < j; k += 1) current.push(lines[k] as string);
      } else {
        finish();
        // The last line of the text may still grow; any line before it is complete.
        if (next !== undefined && j < lines.length - 1) {
          settledBlocks = blocks.length;
          settledLine = j;
        }
      }
      i = j - 1;
      continue;
    }
    if (first === null) first = line;
    current.push(line);
    fence = fenceOpening(line);
  }
  finish();
  return { blocks, settledBlocks, settledLine };
}

export function splitMarkdownBlocks(source: string): string[] {
  return scanBlocks(source.split('\n')).blocks;
}

/** Splits a text that grows at its end, as a reply does while it streams. */
export interface BlockSplitter {
  /** The blocks of `source`, the same as `splitMarkdownBlocks(source)`. */
  split(source: string): string[];
}

/**
 * A splitter that keeps the blocks no later text can change and scans only from the first block
 * that may still change, so a reply that grows costs what is new per frame, not its whole length.
 * A text that does not extend the previous one is scanned from its start.
 */
export function createBlockSplitter(): BlockSplitter {
  let settled: string[] = [];
  // The text of the settled blocks with what followed them up to the first unsettled line.
  let settledText = '';

  return {
    split(source) {
      if (!source.startsWith(settledText)) {
        settled = [];
        settledText = '';
      }
      const tail = source.slice(settledText.length);
      const lines = tail.split('\n');
      const scan = scanBlocks(lines);
      const blocks = settled.concat(scan.blocks);
      if (scan.settledBlocks > 0) {
        settled = settled.concat(scan.blocks.slice(0, scan.settledBlocks));
        let offset = 0;
        for (let i = 0; i < scan.settledLine; i += 1) offset += (lines[i] as string).length + 1;
        settledText = source.slice(0, settledText.length + offset);
      }
      return blocks;
    },
  };
}

/** Whether the block ends inside a fence that has not closed yet. */
export function endsInOpenFence(block: string): boolean {
  let fence: FenceMark | null = null;
  for (const line of block.split('\n')) {
    if (fence) {
      if (closesFence(line, fence)) fence = null;
    } else {
      fence = fenceOpening(line);
    }
  }
  return fence !== null;
}
