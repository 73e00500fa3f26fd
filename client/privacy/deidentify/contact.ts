// E-mail addresses, web addresses, IP addresses and telephone numbers.
import { identifierPatterns } from './patterns.ts';
import { claim, maskedText, type Scan } from './scan.ts';
import { isMeasurement } from './measures.ts';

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

// E-mail addresses go first of all, so that a name inside one (a nickname as its local part) is
// replaced with the whole address, and the address recorded is the one that was written.
export function findEmails(scan: Scan): void {
  if (!scan.source.includes('@')) return;
  for (const { index, length } of emailMatches(maskedText(scan))) {
    claim(scan, { start: index, end: index + length, kind: 'email' });
  }
}

const URL_PATTERN = /\b(?:(?:https?|ftp):\/\/|www\.)[^\s<>"'\u0000]+/giu;
const TRAILING = /[.,;:!?)\]}'"»]+$/u;

export function findUrls(scan: Scan): void {
  const source = scan.source;
  if (!source.includes('://') && !/www\./iu.test(source)) return;
  for (const match of maskedText(scan).matchAll(URL_PATTERN)) {
    const url = match[0].replace(TRAILING, '');
    claim(scan, { start: match.index, end: match.index + url.length, kind: 'url' });
  }
}

const IPV4 = /(?<![\d.])(?:(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(?![\d.]\d)/gu;
const IPV6 = /(?<![\p{L}\d:])[0-9a-f]{0,4}(?::[0-9a-f]{0,4}){2,7}(?![\p{L}\d:])/giu;

export function findIpAddresses(scan: Scan): void {
  const text = maskedText(scan);
  if (text.includes('.')) for (const match of text.matchAll(IPV4)) claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'ip-address' });
  if (text.includes(':')) {
    for (const match of maskedText(scan).matchAll(IPV6)) {
      // A time ("12:30:45") is no address: an IPv6 address has a letter or a group of three.
      if (/[a-f]|\d{3}/iu.test(match[0]) && /[0-9a-f]{2}/iu.test(match[0])) claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'ip-address' });
    }
  }
}

const PHONE_PATTERN = new RegExp(identifierPatterns[2]!.source, 'g');
const MIN_PHONE_DIGITS = 7;

// Groups of one digit, slashes after an area code, or an international prefix with any grouping:
// "+32 3 221 45 67", "0171/2345678", "0941 / 58 22 91".
const WIDE_PHONE = /(?<![\d\p{L}+])(?:\+\d{1,3}|00\d{2,3}|\(0\d{1,5}\)|0\d{1,5})(?:(?:\s?[/.-]\s?|\s)\(?\d{1,8}\)?){1,6}(?![\d\p{L}])/gu;

function digitCount(text: string): number {
  let digits = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) digits += 1;
  }
  return digits;
}

export function findPhones(scan: Scan): void {
  // The wider form first: read by the plain pattern, "+32 3 221 45 67" would lose its prefix.
  let text = maskedText(scan);
  for (const match of text.matchAll(WIDE_PHONE)) {
    const found = match[0].replace(/[\s/.-]+$/u, '');
    if (digitCount(found) < 8 || digitCount(found) > 15) continue;
    if (isMeasurement(text, match.index, match.index + found.length)) continue;
    claim(scan, { start: match.index, end: match.index + found.length, kind: 'phone' });
  }
  text = maskedText(scan);
  for (const match of text.matchAll(PHONE_PATTERN)) {
    // A match cut short inside its last group ("01 45 22 19 00" ending on "0") takes the rest of
    // that group, so no digit of the number stays in clear.
    let end = match.index + match[0].length;
    while (end < text.length && text.charCodeAt(end) >= 48 && text.charCodeAt(end) <= 57) end += 1;
    const found = text.slice(match.index, end);
    if (digitCount(found) < MIN_PHONE_DIGITS) continue;
    if (isMeasurement(text, match.index, end)) continue;
    claim(scan, { start: match.index, end, kind: 'phone' });
  }
}
