// The way back: placeholders in a reply become the names and values they stood for.
import type { RedactionEntry } from './types.ts';

// Sorting the list for every call would dominate re-identifying a streaming reply many times a
// second, so the order is kept per list; lists only ever grow, so their length tells a stale one.
const sortedLists = new WeakMap<readonly RedactionEntry[], { length: number; sorted: readonly RedactionEntry[] }>();

function longestPlaceholderFirst(list: readonly RedactionEntry[]): readonly RedactionEntry[] {
  const known = sortedLists.get(list);
  if (known && known.length === list.length) return known.sorted;
  const sorted = [...list].sort((a, b) => b.placeholder.length - a.placeholder.length);
  sortedLists.set(list, { length: list.length, sorted });
  return sorted;
}

/**
 * Puts the originals back. Longest placeholder first, so a safe identifier "P-1" cannot break
 * "P-12"; where two entries share a placeholder the first in the list wins.
 */
export function reidentifyText(text: string, list: readonly RedactionEntry[]): string {
  if (list.length === 0 || text === '') return text;
  let out = text;
  for (const entry of longestPlaceholderFirst(list)) {
    if (entry.placeholder !== '' && out.includes(entry.placeholder)) out = out.split(entry.placeholder).join(entry.original);
  }
  return out;
}
