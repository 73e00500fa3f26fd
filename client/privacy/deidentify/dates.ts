// Dates: the numeric forms ("05/03/2024", "2024-03-05") and, on top, dates written with month
// names or weekdays in English, German, French and Spanish ("née le 3 mai 1931", "DOB 7 Sep
// 1988", "12. Januar 2023", "Friday 9 May", "du 2 au 9 mars 2024"), year-first slashes
// ("2023/11/02") and the German day and month without a year ("am 25.04.").
import { identifierPatterns } from './patterns.ts';
import { claim, maskedText, type Scan } from './scan.ts';
import { isMeasurement } from './measures.ts';

const NUMERIC_DATE = new RegExp(identifierPatterns[1]!.source, 'g');

// Full names first; a full stop belongs only to an abbreviation ("Sep."), never to a full name
// that ends a sentence ("el 8 de junio.").
const MONTH =
  '(?:(?:january|february|march|april|may|june|july|august|september|october|november|december|' +
  'januar|jänner|februar|märz|maerz|mai|juni|juli|oktober|dezember|' +
  'janvier|février|fevrier|mars|avril|juin|juillet|août|aout|septembre|octobre|novembre|décembre|decembre|' +
  'enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre)(?![\\p{L}])' +
  '|(?:jan|feb|mar|apr|jun|jul|aug|sept|sep|oct|nov|dec|okt|dez|mrz|janv|févr|fevr|avr|juil|déc|ene|abr|ago|dic)\\.?)';
const WEEKDAY =
  '(?:(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday|' +
  'montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonnabend|sonntag|' +
  'lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|' +
  'lunes|martes|miércoles|miercoles|jueves|viernes|sábado|sabado|domingo)(?![\\p{L}])' +
  '|(?:mon|tue|tues|wed|thu|thur|thurs|fri|sat|sun)\\.?)';
const DAY = '(?:[12]\\d|3[01]|0?[1-9])(?:st|nd|rd|th|er|\\.|º|°)?';
const YEAR = '(?:1[89]\\d\\d|20\\d\\d|\\d{2}(?![\\d]))';
const SPACE = '[\\s\\u00a0]+';
const OF = `(?:${SPACE}(?:of|de|del))?`;
const RANGE = `(?:(?:${SPACE})?(?:-|–|au|bis|to|al|a|y|and|et|und)(?:${SPACE})?${DAY})?`;
const WEEKDAY_PREFIX = `(?:${WEEKDAY},?${SPACE}(?:(?:the|le|el|den)${SPACE})?)?`;
const YEAR_SUFFIX = `(?:,?${SPACE}(?:(?:de|del)${SPACE})?${YEAR})?`;

const EDGE_BEFORE = '(?<![\\p{L}\\p{Nd}])';
const EDGE_AFTER = '(?![\\p{L}\\p{Nd}])';

// "Friday 9 May 2025", "lunes 4 de marzo de 2024", "12. Januar 2023", "du 2 au 9 mars".
const DAY_MONTH = new RegExp(`${EDGE_BEFORE}${WEEKDAY_PREFIX}${DAY}${RANGE}${OF}${SPACE}${MONTH}${YEAR_SUFFIX}${EDGE_AFTER}`, 'giu');
// "May 9, 2024", "Thursday, May 22nd".
const MONTH_DAY = new RegExp(`${EDGE_BEFORE}${WEEKDAY_PREFIX}${MONTH}${SPACE}${DAY}(?:,?${SPACE}${YEAR})?${EDGE_AFTER}`, 'giu');
// "March 2024", "mars 2024", "marzo de 2024".
const MONTH_YEAR = new RegExp(`${EDGE_BEFORE}${MONTH}${OF}${SPACE}(?:1[89]\\d\\d|20\\d\\d)${EDGE_AFTER}`, 'giu');
// A weekday before a numeric date belongs to it: "Freitag, 17.05.2024".
const YEAR_FIRST = /(?<![\d./-])(?:1[89]|20)\d\d[/.](?:0?[1-9]|1[0-2])[/.](?:[12]\d|3[01]|0?[1-9])(?![\d/]|\.\d)/gu;
// Only after a word that introduces a date ("am 25.04."), since "4.1." is as often a value.
const DAY_MONTH_DOT = /(?<![\p{L}])(?:am|vom|bis|ab|seit|zum|den|bis zum|ab dem|le|du|au|el|del|on|from|until|till|by)[ \t\u00a0]{1,3}((?:[12]\d|3[01]|0?[1-9])\.(?:0?[1-9]|1[0-2])\.)(?!\d)/giu;

function claimAll(scan: Scan, pattern: RegExp, accept: (text: string, start: number, end: number) => boolean = () => true): void {
  const text = maskedText(scan);
  for (const match of text.matchAll(pattern)) {
    const start = match.index;
    const end = start + match[0].length;
    if (accept(text, start, end)) claim(scan, { start, end, kind: 'date' });
  }
}

const HAS_LETTER_DATE = /[a-zé]{3}/iu;

export function findWordDates(scan: Scan): void {
  if (!HAS_LETTER_DATE.test(scan.source)) return;
  claimAll(scan, DAY_MONTH);
  claimAll(scan, MONTH_DAY, (text, start, end) => !isMeasurement(text, start, end));
  claimAll(scan, MONTH_YEAR);
}

export function findNumericDates(scan: Scan): void {
  claimAll(scan, YEAR_FIRST);
  claimAll(scan, NUMERIC_DATE, (text, start, end) => !isMeasurement(text, start, end));
  const text = maskedText(scan);
  for (const match of text.matchAll(DAY_MONTH_DOT)) {
    const start = match.index + match[0].length - match[1]!.length;
    const end = match.index + match[0].length;
    if (!isMeasurement(text, start, end - 1)) claim(scan, { start, end, kind: 'date' });
  }
}
