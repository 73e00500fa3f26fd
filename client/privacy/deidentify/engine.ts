// Nothing that names a person or carries a contact detail or record number leaves the device in
// clear: outgoing text is rewritten with placeholders, one table for the whole request, and
// replies are read back through that table.
import { redactsNicknames, type EditionProfile } from '../../frame/edition.ts';
import { detectIdentifying } from './detect.ts';
import { createDetectionMemo, recall } from './memo.ts';
import { NAME_EDGE, buildNameIndex, escapeForPattern, nameIsOrdinaryWord, participantOfOriginal, type NameIndex } from './names.ts';
import { replaceParticipant, replaceThroughMemory, resetCounters, startRun, type RedactionRun } from './run.ts';
import type { Detection } from './scan.ts';
import type {
  DeidentifiedMessages, DeidentifiedText, DeidentifyOptions, RedactableMessage, RedactionEntry, RedactionParticipant,
  UnregisteredPerson,
} from './types.ts';

interface Engine {
  names: NameIndex;
  options: DeidentifyOptions;
  signature: string;
}

function prepare(options: DeidentifyOptions): Engine {
  const names = buildNameIndex(options);
  const signature = JSON.stringify([
    options.redactNicknames,
    options.recogniser?.isLoaded() ?? false,
    options.participants.map((p) => [p.canonicalName, p.nickname ?? '', p.safeIdentifier ?? '']),
  ]);
  return { names, options, signature };
}

// Without a memo of its own a caller shares this one: a conversation's turns are read once
// however many replies are assembled from them.
const sharedMemo = createDetectionMemo();

function detect(engine: Engine, text: string): readonly Detection[] {
  const run = () => detectIdentifying(text, engine.names, engine.options.recogniser ?? null);
  const memo = engine.options.memo === undefined ? sharedMemo : engine.options.memo;
  return memo ? recall(memo, engine.signature, text, run) : run();
}

function keptInClear(engine: Engine, message: number): ReadonlySet<string> | null {
  const originals = engine.options.keepInClear?.get(message);
  return originals && originals.length > 0 ? new Set(originals.map((original) => original.toLowerCase())) : null;
}

function rewrite(engine: Engine, run: RedactionRun, text: string, people: UnregisteredPerson[], message: number): string {
  resetCounters(run);
  const kept = keptInClear(engine, message);
  // What is kept in clear is left out after detection, not before: the memo holds what was found,
  // and the same text in another message, or without the exception, is still replaced.
  const detections = kept
    ? detect(engine, text).filter((d) => d.kind === 'participant-name' || !kept.has(text.slice(d.start, d.end).toLowerCase()))
    : detect(engine, text);
  if (detections.length === 0) return text;
  // Placeholders are handed out in the order the finders claimed their spans; the text is then
  // put together left to right.
  const placed: { start: number; end: number; placeholder: string }[] = [];
  for (const detection of detections) {
    const original = text.slice(detection.start, detection.end);
    let placeholder: string;
    if (detection.kind === 'participant-name') {
      const safe = engine.names.participants[detection.participant]!.safeIdentifier;
      placeholder = replaceParticipant(run, detection.participant, original, safe);
    } else {
      const before = run.list.length;
      placeholder = replaceThroughMemory(run, detection.kind, original);
      if (detection.kind === 'person-name' && run.list.length > before) {
        people.push({ original, placeholder, foundBy: detection.foundBy });
      }
    }
    placed.push({ start: detection.start, end: detection.end, placeholder });
  }
  placed.sort((a, b) => a.start - b.start);
  let out = '';
  let last = 0;
  for (const { start, end, placeholder } of placed) {
    out += text.slice(last, start) + placeholder;
    last = end;
  }
  return out + text.slice(last);
}

function begin(engine: Engine, prior: readonly RedactionEntry[]): RedactionRun {
  return startRun(prior, (original) => participantOfOriginal(engine.names, original));
}

/** Rewrites one text; the prior list is copied, never changed. */
export function deidentifyText(text: string, options: DeidentifyOptions, prior: readonly RedactionEntry[] = []): DeidentifiedText {
  const engine = prepare(options);
  const run = begin(engine, prior);
  const unregisteredPeople: UnregisteredPerson[] = [];
  const rewritten = rewrite(engine, run, text, unregisteredPeople, 0);
  return { text: rewritten, redactions: run.list, unregisteredPeople };
}

/**
 * Rewrites every message, oldest first, with numbering and memory running across the whole
 * request, so one value gets one placeholder wherever it turns up.
 */
export function deidentifyAll<M extends RedactableMessage>(messages: readonly M[], options: DeidentifyOptions): DeidentifiedMessages<M> {
  // One run threaded through the messages gives what chaining deidentifyText would, without
  // rebuilding the memory from the growing list at every message.
  const engine = prepare(options);
  const run = begin(engine, []);
  const unregisteredPeople: UnregisteredPerson[] = [];
  const rewritten = messages.map((message, index) => ({ ...message, content: rewrite(engine, run, message.content, unregisteredPeople, index) }));
  sweepKnownPeople(engine, run, rewritten, unregisteredPeople);
  return { messages: rewritten, redactions: run.list, unregisteredPeople };
}

/**
 * A person a cue word announced once ("her husband Emeka") is the same person where the request
 * names them again without it, in that message or another: the whole name, and each of its words
 * that is plainly a name, take the placeholder the first finding gave.
 */
function sweepKnownPeople(engine: Engine, run: RedactionRun, messages: RedactableMessage[], people: readonly UnregisteredPerson[]): void {
  if (people.length === 0) return;
  const forms = new Set<string>();
  for (const person of people) {
    forms.add(person.original);
    const words = person.original.split(/\s+/u);
    if (words.length < 2) continue;
    for (const word of words) {
      if (word.length >= 3 && /^\p{Lu}/u.test(word) && !nameIsOrdinaryWord(word)) forms.add(word);
    }
  }
  const ordered = [...forms].sort((a, b) => b.length - a.length);
  const pattern = new RegExp(`(?<!${NAME_EDGE})(?:${ordered.map(escapeForPattern).join('|')})(?!${NAME_EDGE})`, 'gu');
  messages.forEach((message, index) => {
    const kept = keptInClear(engine, index);
    message.content = message.content.replace(pattern, (found) =>
      kept?.has(found.toLowerCase()) ? found : replaceThroughMemory(run, 'person-name', found),
    );
  });
}

/** What the caller brings besides the profile and participants: the recogniser, the memo and what stays in clear. */
export type DeidentifyTools = Pick<DeidentifyOptions, 'recogniser' | 'memo' | 'keepInClear'>;

/** Canonical names and the patterns always go; nicknames only when the edition requires redaction and asks for them. */
export function deidentifyForProfile<M extends RedactableMessage>(
  messages: readonly M[],
  profile: EditionProfile,
  participants: readonly RedactionParticipant[],
  tools: DeidentifyTools = {},
): DeidentifiedMessages<M> {
  return deidentifyAll(messages, { participants, redactNicknames: redactsNicknames(profile), ...tools });
}
