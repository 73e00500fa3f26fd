// Reading a text for names and patterns costs far more than replacing what was found, and a
// conversation sends the same turns again with every reply; so what was found is kept per text,
// for as long as the participants, the nickname setting and the recogniser's state stay the same.
import type { Detection } from './scan.ts';
import type { DetectionMemo } from './types.ts';

interface Memo extends DetectionMemo {
  signature: string;
  found: Map<string, readonly Detection[]>;
}

export function createDetectionMemo(limit = 2000): DetectionMemo {
  const memo: Memo = { limit, signature: '', found: new Map() };
  return memo;
}

export function recall(memo: DetectionMemo, signature: string, text: string, detect: () => readonly Detection[]): readonly Detection[] {
  const state = memo as Memo;
  if (state.signature !== signature) {
    state.signature = signature;
    state.found.clear();
  }
  const known = state.found.get(text);
  if (known) return known;
  const found = detect();
  // Oldest first out: a Map keeps insertion order.
  if (state.found.size >= state.limit) state.found.delete(state.found.keys().next().value!);
  state.found.set(text, found);
  return found;
}
