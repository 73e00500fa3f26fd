// Names are compared folded: letter case, accents, the letters that keyboards spell out
// ("ł", "ß", "ø"), the German spelled-out umlauts ("ue" for "ü"), the typographic apostrophes and
// hyphens all fall together, so "Kowalczyk" finds "Kowałczyk" and "O’Reilly" finds "O'Reilly".

const LETTERS: Readonly<Record<string, string>> = {
  ł: 'l', đ: 'd', ø: 'o', ß: 'ss', æ: 'ae', œ: 'oe', ı: 'i', ð: 'd', þ: 'th', ħ: 'h', ŀ: 'l',
  '\u2019': "'", '\u2018': "'", '\u02bc': "'", '\u00b4': "'", '`': "'", '\u2032': "'",
  '\u2010': '-', '\u2011': '-', '\u2012': '-', '\u2013': '-', '\u2014': '-', '\u2212': '-', '\u00ad': '-',
};

const COMBINING = /\p{M}/u;

export interface FoldedText {
  text: string;
  /** For each character of `text`, the index of the character of the source it came from. */
  from: Int32Array;
}

function foldChar(char: string): string {
  const lower = char.toLowerCase();
  const mapped = LETTERS[lower];
  if (mapped !== undefined) return mapped;
  if (lower.charCodeAt(0) < 128) return lower;
  let out = '';
  for (const part of lower.normalize('NFD')) if (!COMBINING.test(part)) out += LETTERS[part] ?? part;
  return out;
}

/** An "e" spelled out after a vowel that an umlaut would carry is dropped, on both sides alike. */
const UMLAUT_BASE = new Set(['a', 'o', 'u']);

export function foldWithOffsets(source: string): FoldedText {
  let text = '';
  const from: number[] = [];
  for (let i = 0; i < source.length; ) {
    const code = source.codePointAt(i)!;
    const char = String.fromCodePoint(code);
    const folded = foldChar(char);
    for (const part of folded) {
      if (part === 'e' && text.length > 0 && UMLAUT_BASE.has(text[text.length - 1]!) && (char === 'e' || char === 'E')) continue;
      text += part;
      from.push(i);
    }
    i += char.length;
  }
  return { text, from: Int32Array.from(from) };
}

export function fold(source: string): string {
  return foldWithOffsets(source).text;
}
