// One request's running state: the list only ever grows, the memory (lower-cased original to
// placeholder) is shared by every kind, each label keeps its own counter, and each participant,
// once replaced, keeps its one placeholder for every form its name takes.
import { placeholderFor, redactionLabels, type RedactionEntry, type RedactionKind } from './types.ts';

export interface RedactionRun {
  list: RedactionEntry[];
  memory: Map<string, string>;
  counters: Map<string, number>;
  /** Entries per label in the list, kept as they are appended so that no text recounts the list. */
  entries: Map<string, number>;
  /** The placeholder of each participant (by registry position) already replaced. */
  participants: Map<number, string>;
}

export function startRun(prior: readonly RedactionEntry[], participantOf: (original: string) => number | null): RedactionRun {
  const run: RedactionRun = { list: [], memory: new Map(), counters: new Map(), entries: new Map(), participants: new Map() };
  for (const entry of prior) {
    const key = entry.original.toLowerCase();
    if (!run.memory.has(key)) run.memory.set(key, entry.placeholder);
    if (entry.kind === 'participant-name') {
      const index = participantOf(entry.original);
      if (index !== null && !run.participants.has(index)) run.participants.set(index, entry.placeholder);
    }
    append(run, entry);
  }
  resetCounters(run);
  return run;
}

function append(run: RedactionRun, entry: RedactionEntry): void {
  run.list.push(entry);
  const label = redactionLabels[entry.kind];
  run.entries.set(label, (run.entries.get(label) ?? 0) + 1);
}

// Counters restart at each text from what the list holds, safe-identifier entries included, so a
// number handed out in an earlier message is never handed out again.
export function resetCounters(run: RedactionRun): void {
  run.counters = new Map(run.entries);
}

function nextPlaceholder(run: RedactionRun, kind: RedactionKind): string {
  const label = redactionLabels[kind];
  const n = (run.counters.get(label) ?? 0) + 1;
  run.counters.set(label, n);
  return placeholderFor(kind, n);
}

export function replaceThroughMemory(run: RedactionRun, kind: RedactionKind, matched: string): string {
  const key = matched.toLowerCase();
  const known = run.memory.get(key);
  if (known !== undefined) return known;
  const placeholder = nextPlaceholder(run, kind);
  run.memory.set(key, placeholder);
  append(run, { kind, original: matched, placeholder });
  return placeholder;
}

/**
 * A participant's name in any form. Every new form is recorded with the participant's one
 * placeholder, so the way back finds each; the first form recorded is what the reply shows.
 */
export function replaceParticipant(run: RedactionRun, participant: number, matched: string, safeIdentifier: string | null): string {
  const key = matched.toLowerCase();
  const known = run.memory.get(key);
  if (known !== undefined) {
    if (!run.participants.has(participant)) run.participants.set(participant, known);
    return known;
  }
  let placeholder = run.participants.get(participant);
  if (placeholder === undefined) {
    placeholder = safeIdentifier ?? nextPlaceholder(run, 'participant-name');
    run.participants.set(participant, placeholder);
  }
  run.memory.set(key, placeholder);
  append(run, { kind: 'participant-name', original: matched, placeholder });
  return placeholder;
}
