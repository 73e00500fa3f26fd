// People who are no participant: relatives, other clinicians, the GP. A cue word before a
// capitalised name says it is a person ("her husband Emeka", "Dr. Kofi Boateng", "Sa fille, Mme
// Claire Martin"); this works from the first keystroke. The recogniser, once loaded, adds the
// names no cue word announces.
import { MONTHS, NOT_NAMES, PARTICLES, RELATION_CUES, TITLES, WEEKDAYS } from './lexicon.ts';
import { claim, isFree, type Scan } from './scan.ts';
import { gapBetween, isAllCapitals, isCapitalised, startsSentence, type Token, type Words } from './tokens.ts';
import type { PersonRecogniser } from './types.ts';

const MAX_NAME_WORDS = 4;

function isPersonWord(token: Token): boolean {
  if (!isCapitalised(token.raw) || token.word.length < 2) return false;
  // Acronyms are not names: "ECG", "INR".
  if (isAllCapitals(token.raw) && token.raw.length <= 4) return false;
  if (/\d/u.test(token.word)) return false;
  return !NOT_NAMES.has(token.word) && !MONTHS.has(token.word) && !WEEKDAYS.has(token.word) && !RELATION_CUES.has(token.word) && !TITLES.has(token.word);
}

const isInitial = (token: Token): boolean => token.raw.length === 1 && isCapitalised(token.raw) && token.dotted;

/**
 * The name that starts at token `from`: capitalised words, with particles and initials inside,
 * separated by spaces only. Returns the index of its last token, or -1.
 */
function nameFrom(scan: Scan, words: Words, from: number): number {
  const { tokens } = words;
  let last = -1;
  let count = 0;
  for (let i = from; i < tokens.length && count < MAX_NAME_WORDS; i += 1) {
    const token = tokens[i]!;
    if (!isFree(scan, token.start, token.end)) break;
    if (i > from) {
      const gap = gapBetween(words, i - 1, i);
      const afterInitial = tokens[i - 1]!.dotted && isInitial(tokens[i - 1]!) && /^\.\s+$/u.test(gap);
      if (!/^[ \t\u00a0]+$/u.test(gap) && !afterInitial) break;
    }
    if (isPersonWord(token)) {
      last = i;
      count += 1;
      continue;
    }
    if (isInitial(token) && i + 1 < tokens.length) continue;
    if (PARTICLES.has(token.word) && last >= 0 && !isCapitalised(token.raw)) continue;
    if (PARTICLES.has(token.word) && i === from && i + 1 < tokens.length) continue;
    break;
  }
  return last;
}

const CUE_TO_NAME = /^[ \t\u00a0]*[,:]?[ \t\u00a0]+$/u;
// A full stop after a title abbreviates it ("Dr. Kofi"); after any other cue it ends a sentence.
const TITLE_TO_NAME = /^\.?[ \t\u00a0]*[,:]?[ \t\u00a0]+$/u;
const leadsToName = (cue: Token, gap: string): boolean => (TITLES.has(cue.word) ? TITLE_TO_NAME : CUE_TO_NAME).test(gap);

export function findCuedPeople(scan: Scan, words: Words): void {
  const { tokens } = words;
  for (let i = 0; i < tokens.length - 1; i += 1) {
    const cue = tokens[i]!;
    if (!TITLES.has(cue.word) && !RELATION_CUES.has(cue.word)) continue;
    // Titles and cue words may stack: "Sa fille, Mme Claire Martin", "Frau Dr. med. Sommer".
    let next = i + 1;
    while (next < tokens.length && (TITLES.has(tokens[next]!.word) || RELATION_CUES.has(tokens[next]!.word)) && leadsToName(tokens[next - 1]!, gapBetween(words, next - 1, next))) {
      next += 1;
    }
    if (next >= tokens.length || !leadsToName(tokens[next - 1]!, gapBetween(words, next - 1, next))) {
      i = next - 1;
      continue;
    }
    const last = nameFrom(scan, words, next);
    // The stacked cue words were all read: the next cue to try is past them.
    if (last < 0) {
      i = next - 1;
      continue;
    }
    // A particle or initial left at the start belongs only if a name word follows it.
    claim(scan, { start: tokens[next]!.start, end: tokens[last]!.end, kind: 'person-name', foundBy: 'cue' });
    i = last;
  }
}

// The recogniser reads a few words around each capitalised word nothing has explained yet,
// rather than whole texts: what it costs grows with the words it reads.
const WINDOW_BEFORE = 3;
const WINDOW_AFTER = 2;

function recogniserWindows(scan: Scan, words: Words): [number, number][] {
  const { tokens } = words;
  const windows: [number, number][] = [];
  for (let i = 0; i < tokens.length; i += 1) {
    const token = tokens[i]!;
    if (!isPersonWord(token) || !isFree(scan, token.start, token.end)) continue;
    // At the start of a sentence any word is capitalised; only a second name word says more.
    if (startsSentence(words, i, (t) => TITLES.has(t.word)) && !(i + 1 < tokens.length && isPersonWord(tokens[i + 1]!))) continue;
    const from = Math.max(0, i - WINDOW_BEFORE);
    const to = Math.min(tokens.length - 1, i + WINDOW_AFTER);
    const last = windows[windows.length - 1];
    if (last && from <= last[1] + 1) last[1] = to;
    else windows.push([from, to]);
  }
  return windows;
}

/** What the recogniser found, kept to capitalised name words that nothing else has claimed. */
export function findRecognisedPeople(scan: Scan, words: Words, recogniser: PersonRecogniser): void {
  const { tokens } = words;
  for (const [from, to] of recogniserWindows(scan, words)) {
    const offset = tokens[from]!.start;
    const spans = recogniser.find(scan.source.slice(offset, tokens[to]!.end));
    if (!spans) return;
    for (const found of spans) {
      const span = { start: found.start + offset, end: found.end + offset };
      let i = from;
      while (i <= to && tokens[i]!.end <= span.start) i += 1;
      while (i <= to && tokens[i]!.start < span.end) {
        if (!isPersonWord(tokens[i]!) || !isFree(scan, tokens[i]!.start, tokens[i]!.end)) {
          i += 1;
          continue;
        }
        let last = i;
        while (last + 1 <= to && tokens[last + 1]!.start < span.end && isPersonWord(tokens[last + 1]!) && /^[ \t\u00a0]+$/u.test(gapBetween(words, last, last + 1))) {
          last += 1;
        }
        claim(scan, { start: tokens[i]!.start, end: tokens[last]!.end, kind: 'person-name', foundBy: 'recogniser' });
        i = last + 1;
      }
    }
  }
}
