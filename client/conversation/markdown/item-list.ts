// A list read item by item, when it is a flat one: every line an item of the same kind, each
// holding one line of inline text, blank lines between items making it loose. A reply's long
// list is drawn from this while it grows, each item that has arrived keeping its nodes, where
// the whole list would be parsed again at every frame.
import { BLOCK_START } from './row-table.ts';

export interface ItemList {
  ordered: boolean;
  /** The ordered list's first number, as the parse gives it the `start` attribute. */
  start: number;
  /** Items separated by blank lines: each item's text is a paragraph. */
  loose: boolean;
  items: string[];
}

// A marker at the start of the line, then nothing or one space and the item's text.
const ITEM = /^(?:([-*+])|(\d{1,9})([.)]))(?: (.*))?$/;

/** The list a block is, when it is one this reading draws exactly as the parse would; else null. */
export function readItemList(block: string): ItemList | null {
  let kind: string | null = null;
  let ordered = false;
  let start = 1;
  let loose = false;
  let blank = false;
  const items: string[] = [];
  for (const line of block.split('\n')) {
    if (line.trim() === '') {
      blank = items.length > 0;
      continue;
    }
    const item = ITEM.exec(line);
    if (!item) return null;
    const marker = (item[1] ?? item[3]) as string;
    if (kind === null) {
      kind = marker;
      ordered = item[2] !== undefined;
      start = ordered ? Number(item[2]) : 1;
    } else if (marker !== kind) return null;
    const text = item[4] ?? '';
    // A text that would open a block of its own (a nested list, a heading, code), a task box or
    // HTML is left to the parse.
    if (/^\s/.test(text) || BLOCK_START.test(text) || text.startsWith('[') || text.includes('<')) return null;
    if (blank) loose = true;
    blank = false;
    items.push(text);
  }
  return items.length > 0 ? { ordered, start, loose, items } : null;
}
