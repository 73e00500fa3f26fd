// Ages over 89 identify: so few people reach them that the age alone narrows a record down.
import { claim, maskedText, type Scan } from './scan.ts';

const OLD = '(?:9\\d|1[0-2]\\d)';
const AGE_AFTER = new RegExp(
  `(?<![\\p{L}\\d.,/])${OLD}(?=\\s?-?\\s?(?:years?|yrs?|yo|y/o|y\\.o\\.|year-old|-year-old|jahre|jährige[rn]?|j\\.|ans|an|años|a\\.)(?![\\p{L}\\d]))`,
  'giu',
);
// "91F", "94M": the short form of a clinical note, capitals only ("90 m" is a distance).
const AGE_SEX = new RegExp(`(?<![\\p{L}\\d.,/])${OLD}(?=[MFW](?![\\p{L}\\d]))`, 'gu');
const AGE_BEFORE = new RegExp(`(?<![\\p{L}])(?:aged|age|alter|âgée?|agée?|edad)\\s*:?\\s*(${OLD})(?![\\p{L}\\d]|[.,]\\d)`, 'giu');
// Right after a person's name, between commas or brackets: "(Kowalczyk, 91)".
const AGE_AFTER_NAME = new RegExp(`^,\\s*(${OLD})(?=\\s*[),;])`, 'u');

export function findAges(scan: Scan): void {
  let text = maskedText(scan);
  if (!/(?:9\d|1[0-2]\d)/u.test(text)) return;
  for (const pattern of [AGE_AFTER, AGE_SEX]) {
    for (const match of maskedText(scan).matchAll(pattern)) claim(scan, { start: match.index, end: match.index + match[0].length, kind: 'age' });
  }
  text = maskedText(scan);
  for (const match of text.matchAll(AGE_BEFORE)) {
    const value = match[1]!;
    const start = match.index + match[0].length - value.length;
    claim(scan, { start, end: start + value.length, kind: 'age' });
  }
  for (const detection of [...scan.detections]) {
    if (detection.kind !== 'participant-name' && detection.kind !== 'person-name') continue;
    const after = AGE_AFTER_NAME.exec(scan.source.slice(detection.end, detection.end + 12));
    if (!after) continue;
    const start = detection.end + after[0].length - after[1]!.length;
    claim(scan, { start, end: start + after[1]!.length, kind: 'age' });
  }
}
