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

export type DropStep = { kind: 'begin' } | { kind: 'cancel' } | { kind: 'import' } | { kind: 'unreadable' } | { kind: 'none' };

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

/**
 * A drop that names local files but brings none of them (the web view keeps a file dragged in from
 * outside from the page) is "unreadable": the user is told to choose them instead of seeing nothing.
 */
export function dropped(count: DragCount, owner: SceneOwnerName, fileCount: number, namedFiles = 0): DropStep {
  count.depth = 0;
  if (!dropMayImport(owner)) return { kind: 'cancel' };
  if (fileCount > 0) return { kind: 'import' };
  return namedFiles > 0 ? { kind: 'unreadable' } : { kind: 'cancel' };
}

/**
 * The names of the local files a drop points at, in order: from its "text/uri-list", or where that
 * is empty (WebKitGTK hands a file dragged in from outside over as a link only) from the file
 * addresses its "text/html" names. Only names are read; nothing is opened.
 */
export function droppedFileNames(uriList: string, html = ''): string[] {
  const listed = uriList
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
  const addresses = listed.length > 0 ? listed : [...html.matchAll(/file:\/\/[^\s"'<>]+/gi)].map((match) => match[0]);
  const names: string[] = [];
  for (const address of addresses) {
    if (!address.toLowerCase().startsWith('file:')) continue;
    const path = address.replace(/[?#].*$/, '').replace(/\/+$/, '');
    const last = path.slice(path.lastIndexOf('/') + 1);
    let name: string;
    try {
      name = decodeURIComponent(last);
    } catch {
      name = last;
    }
    if (name !== '' && !names.includes(name)) names.push(name);
  }
  return names;
}
