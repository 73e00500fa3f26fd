// Nothing that names a person or carries a contact detail or record number leaves the device in
// clear: outgoing text is rewritten with placeholders, and replies are read back through the list
// of what was replaced.
import { redactsNicknames, type EditionProfile } from '../frame/edition.ts';

export type RedactionKind = 'participant-name' | 'email' | 'phone' | 'identifier-number' | 'date';

export const redactionLabels: Readonly<Record<RedactionKind, string>> = {
  'participant-name': 'PERSON',
  email: 'EMAIL',
  phone: 'PHONE',
  'identifier-number': 'ID',
  date: 'DATE',
};

export interface RedactionEntry {
  kind: RedactionKind;
  /** The text as it stood when first replaced, in that letter case. */
  original: string;
  /** What was put in its place: "[LABEL_n]", or a participant's safe identifier verbatim. */
  placeholder: string;
}

/** A participant as the engine sees it. */
export interface RedactionParticipant {
  canonicalName: string;
  nickname?: string | null;
  safeIdentifier?: string | null;
}

export interface DeidentifyOptions {
  participants: readonly RedactionParticipant[];
  redactNicknames: boolean;
}

export function placeholderFor(kind: RedactionKind, n: number): string {
  return `[${redactionLabels[kind]}_${n}]`;
}

/** A message of the outgoing list: only `content` is rewritten. */
export interface RedactableMessage {
  content: string;
}

export interface DeidentifiedText {
  text: string;
  redactions: RedactionEntry[];
}

export interface DeidentifiedMessages<M extends RedactableMessage> {
  messages: M[];
  redactions: RedactionEntry[];
}

// One request's running state: the list only ever grows, the memory (lower-cased original to
// placeholder) is shared by every kind, and each kind keeps its own counter.
interface RedactionRun {
  list: RedactionEntry[];
  memory: Map<string, string>;
  counters: Record<RedactionKind, number>;
  /** Entries per kind in the list, kept as they are appended so that no text recounts the list. */
  entries: Record<RedactionKind, number>;
}

const zeroCounts = (): Record<RedactionKind, number> => ({
  'participant-name': 0,
  email: 0,
  phone: 0,
  'identifier-number': 0,
  date: 0,
});

interface NameMatcher {
  pattern: RegExp;
  safeIdentifier: string | null;
}

function startRun(prior: readonly RedactionEntry[]): RedactionRun {
  const run: RedactionRun = { list: [], memory: new Map(), counters: zeroCounts(), entries: zeroCounts() };
  for (const entry of prior) {
    const key = entry.original.toLowerCase();
    if (!run.memory.has(key)) run.memory.set(key, entry.placeholder);
    append(run, entry);
  }
  resetCounters(run);
  return run;
}

function append(run: RedactionRun, entry: RedactionEntry): void {
  run.list.push(entry);
  run.entries[entry.kind] += 1;
}

// Counters restart at each text from what the list holds, safe-identifier entries included, so a
// number handed out in an earlier message is never handed out again.
function resetCounters(run: RedactionRun): void {
  run.counters = { ...run.entries };
}

function replaceThroughMemory(run: RedactionRun, kind: RedactionKind, matched: string): string {
  const key = matched.toLowerCase();
  const known = run.memory.get(key);
  if (known !== undefined) return known;
  run.counters[kind] += 1;
  const placeholder = placeholderFor(kind, run.counters[kind]);
  run.memory.set(key, placeholder);
  append(run, { kind, original: matched, placeholder });
  return placeholder;
}

function replaceName(run: RedactionRun, matched: string, safeIdentifier: string | null): string {
  if (safeIdentifier === null) return replaceThroughMemory(run, 'participant-name', matched);
  const key = matched.toLowerCase();
  if (!run.memory.has(key)) {
    run.memory.set(key, safeIdentifier);
    append(run, { kind: 'participant-name', original: matched, placeholder: safeIdentifier });
  }
  return run.memory.get(key) ?? safeIdentifier;
}

function escapeForPattern(literal: string): string {
  return literal.replace(/[\\^$.*+?()[\]{}|/]/gu, '\\$&');
}

// A name is found wherever no letter, combining mark, digit or underscore of any script stands
// directly against it. Bounding names by ASCII word characters alone would never find "Zoë" or
// "Ólafur" next to a space, and such a name would leave the device in clear.
const NAME_EDGE = '[\\p{L}\\p{M}\\p{Nd}_]';

function nameMatchers(options: DeidentifyOptions): NameMatcher[] {
  const names: { name: string; safeIdentifier: string | null }[] = [];
  for (const participant of options.participants) {
    const safe = participant.safeIdentifier ? participant.safeIdentifier : null;
    const canonical = (participant.canonicalName ?? '').trim();
    if (canonical !== '') names.push({ name: canonical, safeIdentifier: safe });
    const nickname = (participant.nickname ?? '').trim();
    if (options.redactNicknames && nickname !== '') names.push({ name: nickname, safeIdentifier: safe });
  }
  // Longest first, so a full name wins over a shorter name inside it; Array.prototype.sort is stable.
  names.sort((a, b) => b.name.length - a.name.length);
  return names.map(({ name, safeIdentifier }) => ({
    pattern: new RegExp(`(?<!${NAME_EDGE})${escapeForPattern(name)}(?!${NAME_EDGE})`, 'giu'),
    safeIdentifier,
  }));
}

/** The four identifying patterns, in the order they run. Case-sensitive; `\b` is ASCII. */
export const identifierPatterns: readonly { kind: Exclude<RedactionKind, 'participant-name'>; source: string }[] = [
  { kind: 'email', source: '[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}' },
  { kind: 'date', source: '\\b(?:\\d{4}-\\d{2}-\\d{2}|\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{2,4})\\b' },
  { kind: 'phone', source: '(?:\\+\\d{1,3}[\\s.-]?)?(?:\\(\\d{2,5}\\)[\\s.-]?|\\d{2,5}[\\s.-])(?:\\d{2,5}[\\s.-]?){1,5}\\d' },
  { kind: 'identifier-number', source: '\\b\\d{6,}\\b' },
];

const DATE_PATTERN = new RegExp(identifierPatterns[1]!.source, 'g');
const PHONE_PATTERN = new RegExp(identifierPatterns[2]!.source, 'g');
const IDENTIFIER_PATTERN = new RegExp(identifierPatterns[3]!.source, 'g');
const MIN_PHONE_DIGITS = 7;

function countDigits(text: string): number {
  let digits = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) digits += 1;
  }
  return digits;
}

const isLocalChar = (c: number): boolean =>
  (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || (c >= 48 && c <= 57) ||
  c === 46 || c === 95 || c === 37 || c === 43 || c === 45; // . _ % + -
const isDomainChar = (c: number): boolean =>
  (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || (c >= 48 && c <= 57) || c === 46 || c === 45; // . -
const isAsciiLetter = (c: number): boolean => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);

/**
 * Every match of the e-mail pattern, left to right without overlap, exactly as the regular
 * expression finds them. Backtracking makes the expression itself quadratic on a long run of
 * address characters (a pasted token or encoded blob freezes the page for seconds); this scan
 * takes each run once.
 */
export function emailMatches(text: string): { index: number; length: number }[] {
  const found: { index: number; length: number }[] = [];
  let position = 0;
  const n = text.length;
  while (position < n) {
    while (position < n && !isLocalChar(text.charCodeAt(position))) position += 1;
    if (position >= n) break;
    const start = position;
    while (position < n && isLocalChar(text.charCodeAt(position))) position += 1;
    // The local part cannot hold "@", so only the character right after the run can be one.
    if (position >= n || text.charCodeAt(position) !== 64) continue;
    const domainStart = position + 1;
    let domainEnd = domainStart;
    while (domainEnd < n && isDomainChar(text.charCodeAt(domainEnd))) domainEnd += 1;
    // The greedy domain gives back characters until it finds the last "." that still leaves at
    // least one domain character before it and two letters after it.
    let dot = -1;
    for (let k = domainEnd - 3; k >= domainStart + 1; k -= 1) {
      if (text.charCodeAt(k) === 46 && isAsciiLetter(text.charCodeAt(k + 1)) && isAsciiLetter(text.charCodeAt(k + 2))) {
        dot = k;
        break;
      }
    }
    if (dot < 0) {
      position = domainStart;
      continue;
    }
    let end = dot + 1;
    while (end < n && isAsciiLetter(text.charCodeAt(end))) end += 1;
    found.push({ index: start, length: end - start });
    position = end;
  }
  return found;
}

function hasDigit(text: string): boolean {
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) return true;
  }
  return false;
}

function redactPatterns(run: RedactionRun, input: string): string {
  let text = input;
  if (text.includes('@')) {
    const matches = emailMatches(text);
    if (matches.length > 0) {
      let out = '';
      let last = 0;
      for (const { index, length } of matches) {
        out += text.slice(last, index) + replaceThroughMemory(run, 'email', text.slice(index, index + length));
        last = index + length;
      }
      text = out + text.slice(last);
    }
  }
  // The other three patterns cannot match without an ASCII digit.
  if (!hasDigit(text)) return text;
  text = text.replace(DATE_PATTERN, (match) => replaceThroughMemory(run, 'date', match));
  // Returning a short match unchanged lets the search go on after it, as the rule asks.
  text = text.replace(PHONE_PATTERN, (match) =>
    countDigits(match) < MIN_PHONE_DIGITS ? match : replaceThroughMemory(run, 'phone', match),
  );
  return text.replace(IDENTIFIER_PATTERN, (match) => replaceThroughMemory(run, 'identifier-number', match));
}

function redactText(run: RedactionRun, matchers: readonly NameMatcher[], input: string): string {
  resetCounters(run);
  let text = input;
  for (const { pattern, safeIdentifier } of matchers) {
    text = text.replace(pattern, (match) => replaceName(run, match, safeIdentifier));
  }
  return redactPatterns(run, text);
}

/** Rewrites one text; the prior list is copied, never changed. */
export function deidentifyText(
  text: string,
  options: DeidentifyOptions,
  prior: readonly RedactionEntry[] = [],
): DeidentifiedText {
  const run = startRun(prior);
  const rewritten = redactText(run, nameMatchers(options), text);
  return { text: rewritten, redactions: run.list };
}

/**
 * Rewrites every message, oldest first, with numbering and memory running across the whole
 * request, so one value gets one placeholder wherever it turns up.
 */
export function deidentifyAll<M extends RedactableMessage>(
  messages: readonly M[],
  options: DeidentifyOptions,
): DeidentifiedMessages<M> {
  // One run threaded through the messages gives what chaining deidentifyText would, without
  // rebuilding the memory from the growing list at every message.
  const run = startRun([]);
  const matchers = nameMatchers(options);
  const rewritten = messages.map((message) => ({ ...message, content: redactText(run, matchers, message.content) }));
  return { messages: rewritten, redactions: run.list };
}

/** Canonical names and the patterns always go; nicknames only when the edition requires redaction and asks for them. */
export function deidentifyForProfile<M extends RedactableMessage>(
  messages: readonly M[],
  profile: EditionProfile,
  participants: readonly RedactionParticipant[],
): DeidentifiedMessages<M> {
  return deidentifyAll(messages, { participants, redactNicknames: redactsNicknames(profile) });
}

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
