// What the attach menu shows and reports while the files picked from it are taken in: nothing yet,
// the file being read, or the first failure of that pick. Only the pick made from the menu counts;
// earlier failed rows and files dropped meanwhile are the intake rows' business.
import type { IntakeImport } from '../../../boards/intake/index.ts';

/** The menu settles for this long after opening before it reports itself engaged. */
export const ATTACH_MENU_SETTLE_MS = 120;

export type AttachPickStatus =
  | { kind: 'none' }
  | { kind: 'reading'; name: string }
  | { kind: 'failed'; message: string; name: string }
  | { kind: 'done' };

/** The order from which imports belong to a pick made now: later than every import there is. */
export function pickStart(imports: readonly Pick<IntakeImport, 'order'>[]): number {
  return imports.reduce((highest, entry) => Math.max(highest, entry.order + 1), 0);
}

export function attachPickStatus(imports: readonly IntakeImport[], from: number | null): AttachPickStatus {
  if (from === null) return { kind: 'none' };
  const pick = imports.filter((entry) => entry.source === 'picker' && entry.order >= from);
  const reading = pick.find((entry) => entry.phase === 'loading') ?? pick.find((entry) => entry.phase === 'committing' || entry.phase === 'queued');
  if (reading) return { kind: 'reading', name: reading.media.name };
  const failed = pick.find((entry) => entry.phase === 'failed');
  if (failed) return { kind: 'failed', message: failed.message, name: failed.media.name };
  return { kind: 'done' };
}

export type AttachMenuPhase = 'closed' | 'entering' | 'engaged' | 'committing' | 'failed';

export function attachMenuPhase(open: boolean, settled: boolean, status: AttachPickStatus): AttachMenuPhase {
  if (!open) return 'closed';
  if (status.kind === 'reading') return 'committing';
  if (status.kind === 'failed') return 'failed';
  return settled ? 'engaged' : 'entering';
}
