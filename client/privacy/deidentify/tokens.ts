// Words of a text with their places in it, read once per text and shared by every finder that
// works on words rather than characters.
import { foldWithOffsets } from './fold.ts';

export interface Token {
  /** Offsets in the source text. */
  start: number;
  end: number;
  /** The folded word. */
  word: string;
  /** The word as written. */
  raw: string;
  /** A full stop stands right after it ("Dr.", "J.", "med."). */
  dotted: boolean;
}

export interface Words {
  source: string;
  tokens: Token[];
}

// Letters and digits, with apostrophes and hyphens inside a word kept in it ("O'Reilly",
// "Karl-Heinz"); the folded text already has every typographic form of both as the plain one.
const WORD = /[\p{L}\p{Nd}_]+(?:['-][\p{L}\p{Nd}_]+)*/gu;

export function readWords(source: string): Words {
  const folded = foldWithOffsets(source);
  const tokens: Token[] = [];
  for (const match of folded.text.matchAll(WORD)) {
    const fstart = match.index;
    const fend = fstart + match[0].length;
    const start = folded.from[fstart]!;
    // The source character that gave the last folded character may be wider than one unit.
    const lastFrom = folded.from[fend - 1]!;
    const lastCode = source.codePointAt(lastFrom)!;
    let end = lastFrom + (lastCode > 0xffff ? 2 : 1);
    // Combining marks written after the last letter belong to it.
    while (end < source.length && /\p{M}/u.test(source[end]!)) end += 1;
    tokens.push({ start, end, word: match[0], raw: source.slice(start, end), dotted: source[end] === '.' });
  }
  return { source, tokens };
}

/** The text between two neighbouring tokens. */
export function gapBetween(words: Words, left: number, right: number): string {
  return words.source.slice(words.tokens[left]!.end, words.tokens[right]!.start);
}

const SPACE_ONLY = /^\s+$/u;
export const isSpaceGap = (gap: string): boolean => SPACE_ONLY.test(gap);

export function isCapitalised(raw: string): boolean {
  const first = raw.codePointAt(0)!;
  const char = String.fromCodePoint(first);
  return char !== char.toLowerCase() && char === char.toUpperCase();
}

export function isAllCapitals(raw: string): boolean {
  return raw === raw.toUpperCase() && raw !== raw.toLowerCase();
}

const SENTENCE_END = /[.!?:;\n•·]|^\s*[-–—*]\s/u;

/**
 * Whether a token begins a sentence, a line or a list item, where any word is capitalised. A
 * full stop after a title or an initial ("Dr. Will") ends nothing.
 */
export function startsSentence(words: Words, index: number, isTitle: (token: Token) => boolean): boolean {
  if (index === 0) return /^\s*$/u.test(words.source.slice(0, words.tokens[0]!.start)) || SENTENCE_END.test(words.source.slice(0, words.tokens[0]!.start));
  const previous = words.tokens[index - 1]!;
  const gap = gapBetween(words, index - 1, index);
  if (!SENTENCE_END.test(gap)) return false;
  if (previous.dotted && /^\.\s+$/u.test(gap) && (isTitle(previous) || previous.word.length === 1)) return false;
  return true;
}
