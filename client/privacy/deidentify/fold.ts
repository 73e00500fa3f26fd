// Names are compared folded: letter case, accents, the letters that keyboards spell out
// ("ł", "ß", "ø"), the typographic apostrophes and hyphens all fall together, so "Kowalczyk"
// finds "Kowałczyk" and "O’Reilly" finds "O'Reilly". The German spelled-out umlauts ("ue" for
// "ü") are the name's side: each name word brings its spellings.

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

export function foldWithOffsets(source: string): FoldedText {
  const parts: string[] = [];
  const from = new Int32Array(source.length * 2 + 4);
  let length = 0;
  const n = source.length;
  for (let i = 0; i < n; ) {
    // Runs of plain ASCII are most of any text: lower-casing them keeps their length.
    let j = i;
    while (j < n) {
      const code = source.charCodeAt(j);
      if (code >= 128 || code === 96) break;
      j += 1;
    }
    if (j > i) {
      parts.push(source.slice(i, j).toLowerCase());
      for (let k = i; k < j; k += 1) from[length++] = k;
      i = j;
      continue;
    }
    const char = String.fromCodePoint(source.codePointAt(i)!);
    for (const part of foldChar(char)) {
      if (length >= from.length) break;
      parts.push(part);
      from[length++] = i;
    }
    i += char.length;
  }
  return { text: parts.join(''), from: from.subarray(0, length) };
}

export function fold(source: string): string {
  return foldWithOffsets(source).text;
}

const SPELLED_OUT: Readonly<Record<string, string>> = { ä: 'ae', ö: 'oe', ü: 'ue', Ä: 'Ae', Ö: 'Oe', Ü: 'Ue' };

/**
 * The folded spellings of a name word: as it folds, with its umlauts spelled out ("Krüger" is
 * also "Krueger"), and with spelled-out umlauts read back ("Mueller" is also "Müller").
 */
export function spellings(word: string): string[] {
  const found = new Set([fold(word), fold(word.replace(/[äöüÄÖÜ]/gu, (c) => SPELLED_OUT[c]!))]);
  for (const spelling of [...found]) found.add(spelling.replace(/([aou])e/gu, '$1'));
  return [...found];
}
