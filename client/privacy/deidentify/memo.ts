// Reading a text for names and patterns costs far more than replacing what was found, and a
// conversation sends the same turns again with every reply; so what was found is kept per text,
// under the participants, the nickname setting and the recogniser's state it was found with. What
// is kept is a pure function of those, so a memo shared by every caller changes no result.
import type { Detection } from './scan.ts';
import type { DetectionMemo } from './types.ts';

interface Memo extends DetectionMemo {
  /** Per signature (most recent last), the findings per text (oldest first). */
  bySignature: Map<string, Map<string, readonly Detection[]>>;
}

/** How many sets of participants (conversations) keep their findings at once. */
const SIGNATURES = 8;

export function createDetectionMemo(limit = 2000): DetectionMemo {
  const memo: Memo = { limit, bySignature: new Map() };
  return memo;
}

export function recall(memo: DetectionMemo, signature: string, text: string, detect: () => readonly Detection[]): readonly Detection[] {
  const state = memo as Memo;
  let found = state.bySignature.get(signature);
  if (found) {
    state.bySignature.delete(signature);
  } else {
    found = new Map();
    if (state.bySignature.size >= SIGNATURES) state.bySignature.delete(state.bySignature.keys().next().value!);
  }
  state.bySignature.set(signature, found);
  const known = found.get(text);
  if (known) return known;
  const detections = detect();
  if (found.size >= state.limit) found.delete(found.keys().next().value!);
  found.set(text, detections);
  return detections;
}
