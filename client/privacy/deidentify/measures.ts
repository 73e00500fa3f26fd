// Numbers that measure rather than identify: a dose and its unit ("50000 UI"), a dose series
// ("2.5/5/10 mg"), a row of readings ("145 180 210 165 mg/dL"). A pattern that would take one
// of them for a date, a telephone number or an identifier leaves it alone.
import { fold } from './fold.ts';
import { UNITS } from './lexicon.ts';

const UNIT_AFTER = /^\s?([\p{L}µ%]+(?:\/[\p{L}\d]+)?|\/[\p{L}]+)/u;
const NUMBER_BEFORE = /\d[.,/]$/u;
const NUMBER_AFTER = /^[.,/]\d/u;

/** Whether the text right after a number is a unit of measure. */
function unitFollows(text: string, end: number): boolean {
  const after = UNIT_AFTER.exec(text.slice(end, end + 16));
  if (!after) return false;
  const unit = fold(after[1]!);
  return UNITS.has(unit) || UNITS.has(unit.split('/')[0]!) || unit.startsWith('/');
}

/** Whether the span start..end of the text is part of a measurement. */
export function isMeasurement(text: string, start: number, end: number): boolean {
  if (NUMBER_BEFORE.test(text.slice(Math.max(0, start - 2), start))) return true;
  if (NUMBER_AFTER.test(text.slice(end, end + 2))) return true;
  return unitFollows(text, end);
}
