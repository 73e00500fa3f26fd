// Participants' names in every form a clinician writes them: the registered name as it stands,
// then each name word of three or more letters on its own where the text writes it as a name,
// with the particles and initials that belong to it, inverted ("SATO, KENJI") or broken across a
// line, folded for accents, apostrophes and hyphens. All forms of one participant are that one
// participant.
import { fold, spellings } from './fold.ts';
import {
  AFTER_NAME_VERBS, CAPITALISED_NOUNS, MONTHS, ORDINARY_WORDS, PARTICLES, RELATION_CUES, TITLES, WEEKDAYS,
} from './lexicon.ts';
import { claim, isFree, maskedText, type Scan } from './scan.ts';
import { gapBetween, isCapitalised, isSpaceGap, startsSentence, type Token, type Words } from './tokens.ts';
import type { DeidentifyOptions } from './types.ts';

interface ParticipantForms {
  safeIdentifier: string | null;
  /** Name words (folded): "strong" ones stand for the participant alone. */
  words: Map<string, 'strong' | 'weak'>;
  initials: Set<string>;
  particles: Set<string>;
}

interface LiteralName {
  participant: number;
  pattern: RegExp;
  /** A one-word name that is also an ordinary word: found only where written as a name. */
  ordinary: boolean;
}

export interface NameIndex {
  participants: ParticipantForms[];
  literals: LiteralName[];
  /** Folded name word to the participants that have it, in registry order. */
  byWord: Map<string, number[]>;
}

export function escapeForPattern(literal: string): string {
  return literal.replace(/[\\^$.*+?()[\]{}|/]/gu, '\\$&');
}

// A name is found wherever no letter, combining mark, digit or underscore of any script stands
// directly against it. Bounding names by ASCII word characters alone would never find "Zoë" or
// "Ólafur" next to a space, and such a name would leave the device in clear.
export const NAME_EDGE = '[\\p{L}\\p{M}\\p{Nd}_]';

const NAME_WORD = /[\p{L}\p{M}\p{Nd}]+(?:['\u2019\u2010\u2011-][\p{L}\p{M}\p{Nd}]+)*/gu;

const isTitleToken = (token: Token): boolean => TITLES.has(token.word);

export const isOrdinaryWord = (word: string): boolean =>
  ORDINARY_WORDS.has(word) || MONTHS.has(word) || WEEKDAYS.has(word);

/**
 * A one-word name that is also an everyday word: the engine replaces it only where the text
 * writes it as a name, so written in lower case it leaves the device in clear.
 */
export function nameIsOrdinaryWord(name: string): boolean {
  const trimmed = name.trim();
  return trimmed !== '' && !/\s/u.test(trimmed) && isOrdinaryWord(fold(trimmed));
}

function formsOf(canonical: string, nickname: string | null): Omit<ParticipantForms, 'safeIdentifier'> {
  const words = new Map<string, 'strong' | 'weak'>();
  const initials = new Set<string>();
  const particles = new Set<string>();
  const named = [...canonical.matchAll(NAME_WORD)].map((m) => m[0]).filter((part) => !TITLES.has(fold(part)));
  named.forEach((raw, i) => {
    const part = fold(raw);
    // A particle is one only between other words of the name ("van" in "Pieter van den Broek").
    if (PARTICLES.has(part) && i > 0 && i < named.length - 1) {
      particles.add(part);
      return;
    }
    const add = (folded: string) => {
      for (const word of spellings(folded)) {
        if (word.length >= 3 && !PARTICLES.has(word)) words.set(word, 'strong');
        else if (!words.has(word)) words.set(word, 'weak');
      }
    };
    add(raw);
    if (part.includes('-')) raw.split(/[-\u2010\u2011\u2012\u2013\u2014]/u).forEach(add);
    // "O'Reilly" is also written "OReilly"; "D'Arcy" "DArcy".
    if (part.includes("'")) add(raw.replace(/['\u2019\u2018\u02bc`\u00b4]/gu, ''));
    if (i < named.length - 1) initials.add(part[0]!);
  });
  if (nickname !== null) {
    for (const part of nickname.matchAll(NAME_WORD)) {
      // A nickname is a name as it is, whatever its length.
      if (!TITLES.has(fold(part[0]))) for (const word of spellings(part[0])) words.set(word, 'strong');
    }
  }
  return { words, initials, particles };
}

export function buildNameIndex(options: DeidentifyOptions): NameIndex {
  const participants: ParticipantForms[] = [];
  const names: { name: string; participant: number }[] = [];
  const byWord = new Map<string, number[]>();
  options.participants.forEach((participant, index) => {
    const safeIdentifier = participant.safeIdentifier ? participant.safeIdentifier : null;
    const canonical = (participant.canonicalName ?? '').trim();
    const nickname = options.redactNicknames ? (participant.nickname ?? '').trim() : '';
    if (canonical !== '') names.push({ name: canonical, participant: index });
    if (nickname !== '') names.push({ name: nickname, participant: index });
    const forms = { safeIdentifier, ...formsOf(canonical, nickname === '' ? null : nickname) };
    participants.push(forms);
    for (const word of forms.words.keys()) {
      const list = byWord.get(word) ?? [];
      list.push(index);
      byWord.set(word, list);
    }
  });
  // Longest first, so a full name wins over a shorter name inside it; Array.prototype.sort is stable.
  names.sort((a, b) => b.name.length - a.name.length);
  const literals = names.map(({ name, participant }) => {
    return {
      participant,
      pattern: new RegExp(`(?<!${NAME_EDGE})${escapeForPattern(name)}(?!${NAME_EDGE})`, 'giu'),
      ordinary: nameIsOrdinaryWord(name),
    };
  });
  return { participants, literals, byWord };
}

/** Which participant a recorded original names, so a prior list keeps each one's placeholder. */
export function participantOfOriginal(index: NameIndex, original: string): number | null {
  const words = [...fold(original).matchAll(NAME_WORD)].map((m) => m[0]).filter((w) => !TITLES.has(w));
  if (words.length === 0) return null;
  for (let p = 0; p < index.participants.length; p += 1) {
    const forms = index.participants[p]!;
    if (words.every((w) => forms.words.has(w) || forms.particles.has(w) || forms.initials.has(w))) return p;
  }
  return null;
}

function tokenAt(words: Words, start: number): number {
  let lo = 0;
  let hi = words.tokens.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const token = words.tokens[mid]!;
    if (token.start === start) return mid;
    if (token.start < start) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

const FOLLOWED_BY_PUNCTUATION = /^[,;:?!)]|^\.(?:\s|$)|^\s*$/u;

/**
 * Whether an ordinary word stands where a name would: capitalised, and after a title or a cue
 * word, or followed by what a person does, or (for a word that is not a capitalised noun or a
 * month) capitalised in running text.
 */
export function standsAsName(words: Words, i: number): boolean {
  const token = words.tokens[i]!;
  if (!isCapitalised(token.raw)) return false;
  const previous = i > 0 ? words.tokens[i - 1]! : null;
  if (previous && (TITLES.has(previous.word) || RELATION_CUES.has(previous.word)) && /^[.,]?\s+$/u.test(gapBetween(words, i - 1, i))) {
    return true;
  }
  if (/'s$/u.test(token.word)) return true;
  const next = i + 1 < words.tokens.length ? words.tokens[i + 1]! : null;
  const gapAfter = next ? gapBetween(words, i, i + 1) : words.source.slice(token.end);
  if (next && isSpaceGap(gapAfter) && AFTER_NAME_VERBS.has(next.word) && !isCapitalised(next.raw)) return true;
  const word = token.word;
  if (CAPITALISED_NOUNS.has(word) || MONTHS.has(word) || WEEKDAYS.has(word)) return false;
  if (startsSentence(words, i, isTitleToken)) return false;
  if (previous && !isCapitalised(previous.raw) && !/^\d/u.test(previous.raw)) return true;
  return FOLLOWED_BY_PUNCTUATION.test(gapAfter) && previous !== null && !isCapitalised(previous.raw);
}

/** The registered names as they stand, longest first, matched whole and ignoring case. */
export function findLiteralNames(scan: Scan, index: NameIndex, words: Words): void {
  for (const { participant, pattern, ordinary } of index.literals) {
    const text = maskedText(scan);
    pattern.lastIndex = 0;
    for (const match of text.matchAll(pattern)) {
      if (ordinary) {
        const at = tokenAt(words, match.index);
        if (at < 0 || !standsAsName(words, at)) continue;
      }
      claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'participant-name', participant });
    }
  }
}

interface WordMatch {
  participants: number[];
  /** Where the name ends: before a possessive "'s" that stays in clear. */
  end: number;
}

function matchWord(index: NameIndex, token: Token): WordMatch | null {
  const direct = index.byWord.get(token.word);
  if (direct) return { participants: direct, end: token.end };
  if (token.word.endsWith("'s")) {
    const base = index.byWord.get(token.word.slice(0, -2));
    if (base) return { participants: base, end: token.end - 2 };
  }
  // The German genitive takes a bare "s": "Frau Bauers Hausärztin".
  if (token.word.endsWith('s') && token.word.length > 4 && isCapitalised(token.raw)) {
    const base = index.byWord.get(token.word.slice(0, -1));
    if (base) return { participants: base, end: token.end };
  }
  return null;
}

const INVERSION_GAP = /^\s*,\s+$/u;

/**
 * One name written in two pieces found by different passes ("Bobby" as the nickname, "Lindgren"
 * as a name word) is one span, so the model reads one person there.
 */
export function mergeAdjacentNames(scan: Scan): void {
  const names = scan.detections.filter((d) => d.kind === 'participant-name').sort((a, b) => a.start - b.start);
  const gone = new Set<object>();
  for (let i = 0; i + 1 < names.length; i += 1) {
    const left = names[i]!;
    const right = names[i + 1]!;
    if (gone.has(left) || left.participant !== right.participant) continue;
    if (!/^\s+$/u.test(scan.source.slice(left.end, right.start))) continue;
    // A name written twice running is two mentions: "Okafor Okafor" is not one longer name.
    const leftWords = new Set([...fold(scan.source.slice(left.start, left.end)).matchAll(NAME_WORD)].map((m) => m[0]));
    if ([...fold(scan.source.slice(right.start, right.end)).matchAll(NAME_WORD)].some((m) => leftWords.has(m[0]))) continue;
    scan.claimed.fill(1, left.end, right.start);
    left.end = right.end;
    gone.add(right);
    names[i + 1] = left;
  }
  if (gone.size > 0) {
    scan.detections = scan.detections.filter((d) => !gone.has(d));
    scan.masked = null;
  }
}

/** Name words, particles and initials of one participant around a token that names them. */
export function findNameForms(scan: Scan, index: NameIndex, words: Words): void {
  const { tokens } = words;
  for (let i = 0; i < tokens.length; i += 1) {
    const token = tokens[i]!;
    if (!isFree(scan, token.start, token.end)) continue;
    const matched = matchWord(index, token);
    if (!matched) continue;
    for (const p of matched.participants) {
      const forms = index.participants[p]!;
      const isName = (k: number) => {
        const t = tokens[k];
        if (t === undefined || !isFree(scan, t.start, t.end)) return false;
        if (!forms.words.has(t.word) && matchWord(index, t)?.participants.includes(p) !== true) return false;
        // An ordinary word joins a name only written as one: "May Forsyth may be".
        return isCapitalised(t.raw) || !isOrdinaryWord(t.word.replace(/'?s$/u, ''));
      };
      // Grow to the right over name words, particles that lead to one, and one inversion comma.
      let right = i;
      let end = matched.end;
      let inverted = false;
      // A word met again starts another mention: "Ingrid Ingrid" is the name written twice.
      const seen = new Set([token.word]);
      const isNew = (k: number) => !seen.has(tokens[k]!.word);
      for (;;) {
        const j = right + 1;
        if (j >= tokens.length || end !== tokens[right]!.end) break;
        const gap = gapBetween(words, right, j);
        if (isSpaceGap(gap) && isName(j) && isNew(j)) {
          seen.add(tokens[j]!.word);
          right = j;
          end = matchWord(index, tokens[j]!)?.end ?? tokens[j]!.end;
          continue;
        }
        if (isSpaceGap(gap) && forms.particles.has(tokens[j]!.word)) {
          let k = j;
          while (k + 1 < tokens.length && forms.particles.has(tokens[k + 1]!.word) && isSpaceGap(gapBetween(words, k, k + 1))) k += 1;
          if (k + 1 < tokens.length && isSpaceGap(gapBetween(words, k, k + 1)) && isName(k + 1) && isNew(k + 1)) {
            seen.add(tokens[k + 1]!.word);
            right = k + 1;
            end = matchWord(index, tokens[right]!)?.end ?? tokens[right]!.end;
            continue;
          }
        }
        if (!inverted && INVERSION_GAP.test(gap) && isName(j) && isNew(j) && isCapitalised(tokens[j]!.raw)) {
          inverted = true;
          seen.add(tokens[j]!.word);
          right = j;
          end = matchWord(index, tokens[j]!)?.end ?? tokens[j]!.end;
          continue;
        }
        break;
      }
      // Grow to the left over particles and initials that belong to the name.
      let left = i;
      for (;;) {
        const k = left - 1;
        if (k < 0) break;
        const before = tokens[k]!;
        const gap = gapBetween(words, k, left);
        if (!isFree(scan, before.start, before.end)) break;
        if (forms.particles.has(before.word) && isSpaceGap(gap)) {
          left = k;
          continue;
        }
        if (before.word.length === 1 && forms.initials.has(before.word) && isCapitalised(before.raw) && /^\.?\s+$/u.test(gap)) {
          left = k;
          continue;
        }
        break;
      }
      const named: number[] = [];
      for (let k = left; k <= right; k += 1) if (isName(k)) named.push(k);
      // Particles or initials before it, or a title, make a lone name word a name.
      const framed = left < (named[0] ?? left) || (left > 0 && TITLES.has(tokens[left - 1]!.word) && /^[.,]?\s+$/u.test(gapBetween(words, left - 1, left)));
      const framedAlone = framed && named.length === 1 && isCapitalised(tokens[named[0]!]!.raw) && isStrong(index, p, tokens[named[0]!]!);
      if (named.length < 2 && !framedAlone && !named.some((k) => validAlone(words, index, p, k))) continue;
      claim(scan, { start: tokens[left]!.start, end, kind: 'participant-name', participant: p });
      i = right;
      break;
    }
  }
}

function isStrong(index: NameIndex, participant: number, token: Token): boolean {
  const forms = index.participants[participant]!;
  const word = forms.words.has(token.word) ? token.word : token.word.replace(/'?s$/u, '');
  return forms.words.get(word) === 'strong';
}

function validAlone(words: Words, index: NameIndex, participant: number, at: number): boolean {
  const token = words.tokens[at]!;
  const forms = index.participants[participant]!;
  const base = matchWord(index, token);
  if (!base) return false;
  const word = forms.words.has(token.word) ? token.word : token.word.replace(/'?s$/u, '');
  if (forms.words.get(word) !== 'strong') return false;
  // A word that is no ordinary word is a name in any letter case; an ordinary one only where it
  // stands as a name.
  if (isOrdinaryWord(word)) return standsAsName(words, at);
  return true;
}
