// Draft attachments removed a moment ago, kept so that "Undo" can put them back where they were.
// One timer, set for the earliest expiry, sweeps whatever has run out by then.
import type { MediaRef } from '../../model/media.ts';

export const GRAVEYARD_KEEP_MS = 8000;
/** Past the earliest expiry before the sweep runs, so that entry is surely out of time. */
export const GRAVEYARD_SWEEP_DELAY_MS = 20;

export interface GraveyardEntry {
  media: MediaRef;
  previousIndex: number;
  deletedAt: number;
  expiresAt: number;
}

export interface GraveyardDeps {
  timers: { setTimeout(run: () => void, ms: number): unknown; clearTimeout(handle: unknown): void };
  now(): number;
  onChange(): void;
}

export interface AttachmentGraveyard {
  entries(): readonly GraveyardEntry[];
  add(media: MediaRef, previousIndex: number): GraveyardEntry;
  /** Takes an entry out while it is still kept. */
  take(mediaId: string): GraveyardEntry | null;
  dispose(): void;
}

export function createAttachmentGraveyard(deps: GraveyardDeps): AttachmentGraveyard {
  let entries: GraveyardEntry[] = [];
  let sweep: unknown = null;

  const schedule = () => {
    if (sweep !== null) deps.timers.clearTimeout(sweep);
    sweep = null;
    if (entries.length === 0) return;
    const earliest = Math.min(...entries.map((entry) => entry.expiresAt));
    sweep = deps.timers.setTimeout(() => {
      sweep = null;
      const now = deps.now();
      const kept = entries.filter((entry) => entry.expiresAt > now);
      if (kept.length !== entries.length) {
        entries = kept;
        deps.onChange();
      }
      schedule();
    }, Math.max(0, earliest - deps.now()) + GRAVEYARD_SWEEP_DELAY_MS);
  };

  return {
    entries: () => entries,
    add(media, previousIndex) {
      const deletedAt = deps.now();
      const entry = { media, previousIndex, deletedAt, expiresAt: deletedAt + GRAVEYARD_KEEP_MS };
      entries = [...entries.filter((candidate) => candidate.media.id !== media.id), entry];
      schedule();
      deps.onChange();
      return entry;
    },
    take(mediaId) {
      const entry = entries.find((candidate) => candidate.media.id === mediaId && candidate.expiresAt > deps.now());
      if (!entry) return null;
      entries = entries.filter((candidate) => candidate !== entry);
      schedule();
      deps.onChange();
      return entry;
    },
    dispose() {
      if (sweep !== null) deps.timers.clearTimeout(sweep);
      sweep = null;
      entries = [];
    },
  };
}
