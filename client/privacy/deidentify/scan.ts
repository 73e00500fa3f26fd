// What the finders have claimed in one text. Each finder claims spans of the source; a span that
// overlaps an earlier claim is refused, so the finders' order is their priority.
import type { RedactionKind } from './types.ts';

export type Detection =
  | { start: number; end: number; kind: Exclude<RedactionKind, 'participant-name' | 'person-name'> }
  | { start: number; end: number; kind: 'participant-name'; participant: number }
  | { start: number; end: number; kind: 'person-name'; foundBy: 'cue' | 'recogniser' };

export interface Scan {
  source: string;
  claimed: Uint8Array;
  /** In the order they were claimed, which is the order their placeholders are numbered in. */
  detections: Detection[];
  masked: string | null;
}

export function startScan(source: string): Scan {
  return { source, claimed: new Uint8Array(source.length), detections: [], masked: null };
}

export function isFree(scan: Scan, start: number, end: number): boolean {
  for (let i = start; i < end; i += 1) if (scan.claimed[i] === 1) return false;
  return true;
}

export function claim(scan: Scan, detection: Detection): boolean {
  if (detection.end <= detection.start || !isFree(scan, detection.start, detection.end)) return false;
  scan.claimed.fill(1, detection.start, detection.end);
  scan.detections.push(detection);
  scan.masked = null;
  return true;
}

// A claimed character reads as the end of a placeholder would: not a word character, not a
// space, not a digit, so no later pattern runs into or across it.
const MASK = '\u0000';

/** The source with every claimed character masked, for finders that work with expressions. */
export function maskedText(scan: Scan): string {
  if (scan.masked !== null) return scan.masked;
  if (scan.detections.length === 0) return (scan.masked = scan.source);
  const pieces: string[] = [];
  let i = 0;
  const n = scan.source.length;
  while (i < n) {
    let j = i;
    const isClaimed = scan.claimed[i] === 1;
    while (j < n && (scan.claimed[j] === 1) === isClaimed) j += 1;
    pieces.push(isClaimed ? MASK.repeat(j - i) : scan.source.slice(i, j));
    i = j;
  }
  const out = pieces.join('');
  return (scan.masked = out);
}
