// Small text rules the template flow writes its names, steps and prompts with.

/** Cut to `limit` characters, never through the middle of one, marking the cut with "…". */
export function clipText(text: string, limit: number): string {
  const trimmed = text.trim();
  const characters = Array.from(trimmed);
  if (characters.length <= limit) return trimmed;
  return `${characters.slice(0, Math.max(0, limit - 1)).join('').trimEnd()}…`;
}

/** The shortest beginning that ends a sentence; the whole text when none does. */
export function firstSentence(text: string): string {
  const trimmed = text.trim();
  const match = /^[\s\S]*?[.!?](?=\s|$)/u.exec(trimmed);
  return match ? match[0] : trimmed;
}

/** "doseAmount", "dose_amount" and "dose-amount" all read "Dose amount". */
export function humaniseKey(key: string): string {
  const words = key
    .replace(/([\p{Ll}\p{Nd}])(\p{Lu})/gu, '$1 $2')
    .replace(/[_-]+/g, ' ')
    .toLowerCase()
    .trim();
  if (words === '') return key;
  const [first = '', ...rest] = Array.from(words);
  return first.toUpperCase() + rest.join('');
}

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;

/** A short id that is the same for the same seed: 32-bit FNV-1a over UTF-16 code units, base 36. */
export function stableId(prefix: string, seed: string): string {
  let hash = FNV_OFFSET_BASIS;
  for (let i = 0; i < seed.length; i += 1) {
    hash ^= seed.charCodeAt(i);
    hash = Math.imul(hash, FNV_PRIME) >>> 0;
  }
  return `${prefix}-${(hash >>> 0).toString(36)}`;
}
