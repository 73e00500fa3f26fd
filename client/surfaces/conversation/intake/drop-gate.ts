// Files dragged over the conversation: which owners of the scene let a drag begin an intent and a
// drop import, and the count of enters and leaves that tells a real leave from the pointer moving
// between the conversation's own children.
import type { SceneOwnerName } from '../model/scene-owner.ts';

const DRAG_OWNERS: ReadonlySet<SceneOwnerName> = new Set(['rest', 'search', 'library']);
const DROP_OWNERS: ReadonlySet<SceneOwnerName> = new Set(['rest', 'search', 'library', 'media-import']);

export const dragMayBegin = (owner: SceneOwnerName): boolean => DRAG_OWNERS.has(owner);
export const dropMayImport = (owner: SceneOwnerName): boolean => DROP_OWNERS.has(owner);

/** Whether a drag carries something from outside the page that may turn into files. */
export function carriesFiles(types: readonly string[]): boolean {
  return types.includes('Files') || types.includes('text/uri-list');
}

export type DropStep = { kind: 'begin' } | { kind: 'cancel' } | { kind: 'import' } | { kind: 'none' };

export interface DragCount {
  depth: number;
}

export function dragEntered(count: DragCount, owner: SceneOwnerName, types: readonly string[]): DropStep {
  count.depth += 1;
  return count.depth === 1 && carriesFiles(types) && dragMayBegin(owner) ? { kind: 'begin' } : { kind: 'none' };
}

export function dragLeft(count: DragCount): DropStep {
  count.depth = Math.max(0, count.depth - 1);
  return count.depth === 0 ? { kind: 'cancel' } : { kind: 'none' };
}

export function dropped(count: DragCount, owner: SceneOwnerName, fileCount: number): DropStep {
  count.depth = 0;
  return fileCount > 0 && dropMayImport(owner) ? { kind: 'import' } : { kind: 'cancel' };
}
