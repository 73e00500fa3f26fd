// The review before sending: the message as it will leave, cut into plain text and the
// placeholders that stand in it, each with what it replaced and whether the clinician may send
// that one as written. Framework-free.
import type { RedactionEntry, RedactionKind } from '../../../privacy/deidentify.ts';

export const reviewTexts = Object.freeze({
  open: 'Review what will be sent',
  title: 'What will be sent',
  lead: 'This is your message exactly as it leaves this computer. Highlighted parts were replaced.',
  send: 'Send',
  close: 'Close',
  keep: 'Send as written',
  replace: 'Replace again',
  addParticipant: 'Add as participant',
  keptHeading: 'Sent as written in this message',
  peopleHeading: 'People who are no participant',
  loading: 'Preparing the review…',
  empty: 'Nothing to send yet.',
});

export const kindWords: Readonly<Record<RedactionKind, string>> = {
  'participant-name': 'participant',
  'person-name': 'person',
  email: 'e-mail address',
  phone: 'phone number',
  'identifier-number': 'identifier',
  date: 'date',
  address: 'address',
  postcode: 'postcode',
  facility: 'facility',
  url: 'web address',
  'ip-address': 'network address',
  age: 'age',
};

export type ReviewSegment =
  | { type: 'text'; text: string }
  | {
      type: 'placeholder';
      placeholder: string;
      /** What it stands for, as first recorded. */
      original: string;
      kind: RedactionKind;
      /** A registered participant's name is always replaced; anything else may be sent as written. */
      undoable: boolean;
    };

/** The message cut at every placeholder of the request that stands in it, longest placeholder first. */
export function reviewSegments(content: string, redactions: readonly RedactionEntry[]): ReviewSegment[] {
  const first = new Map<string, RedactionEntry>();
  for (const entry of redactions) if (!first.has(entry.placeholder)) first.set(entry.placeholder, entry);
  const placeholders = [...first.keys()].filter((placeholder) => placeholder !== '').sort((a, b) => b.length - a.length);
  const segments: ReviewSegment[] = [];
  let text = '';
  let at = 0;
  while (at < content.length) {
    const found = placeholders.find((placeholder) => content.startsWith(placeholder, at));
    if (found === undefined) {
      text += content[at];
      at += 1;
      continue;
    }
    if (text !== '') segments.push({ type: 'text', text });
    text = '';
    const entry = first.get(found)!;
    segments.push({ type: 'placeholder', placeholder: found, original: entry.original, kind: entry.kind, undoable: entry.kind !== 'participant-name' });
    at += found.length;
  }
  if (text !== '') segments.push({ type: 'text', text });
  return segments;
}

/** Adds or takes back one find sent as written; letter case does not make two. */
export function toggleKept(kept: readonly string[], original: string): string[] {
  const key = original.toLowerCase();
  return kept.some((entry) => entry.toLowerCase() === key) ? kept.filter((entry) => entry.toLowerCase() !== key) : [...kept, original];
}

/** The people the request found who are no participant and stand in this message, once each. */
export function strangersIn<P extends { placeholder: string }>(content: string, people: readonly P[]): P[] {
  const seen = new Set<string>();
  return people.filter((person) => {
    if (seen.has(person.placeholder) || !content.includes(person.placeholder)) return false;
    seen.add(person.placeholder);
    return true;
  });
}
