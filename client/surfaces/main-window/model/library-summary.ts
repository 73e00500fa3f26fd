// What a library board's card in the sidebar says about the board: how many entries it lists and
// the mosaic that stands for them. The Library home gathers the loose cards and the media sent in
// conversations; any other board lists its own cards.
import { LIBRARY_MEDIA_PREFIX, libraryEntries } from '../../../boards/library-entries.ts';
import type { MediaRef } from '../../../model/media.ts';
import type { VerevuruzItem, Workspace } from '../../../model/workspace.ts';
import { clamp } from './geometry.ts';

/** An entry as the mosaic weighs it: a card, or one media object sent in a conversation. */
export interface SummaryEntry {
  type: VerevuruzItem['type'] | MediaRef['type'];
  content: string;
  title: string;
  description: string;
  attachment: MediaRef | null;
}

const live = (item: VerevuruzItem) => item.isIdle !== true && item.isTemplate !== true;

function fromCard(item: VerevuruzItem): SummaryEntry {
  return { type: item.type, content: item.content ?? '', title: item.title ?? '', description: item.description ?? '', attachment: item.attachment ?? null };
}

function fromMedia(media: MediaRef, conversationName: string): SummaryEntry {
  return { type: media.type, content: conversationName, title: '', description: '', attachment: media };
}

/** The board's entries in listing order, parked widgets and templates left out. */
export function boardEntries(boardId: string, workspaces: readonly Workspace[], items: readonly VerevuruzItem[]): SummaryEntry[] {
  return libraryEntries(boardId, workspaces, items)
    .filter(live)
    .map((entry) => (entry.id.startsWith(LIBRARY_MEDIA_PREFIX) && entry.attachment ? fromMedia(entry.attachment, entry.content) : fromCard(entry)));
}

export type TileKind = 'media' | 'document' | 'text';

export interface MosaicTile {
  kind: TileKind;
  column: number;
  /** Percentages of the mosaic's box. */
  top: number;
  height: number;
  width: number;
}

export const MOSAIC_TILE_LIMIT = 22;

function tileKind(entry: SummaryEntry): TileKind {
  const type = entry.attachment?.type ?? entry.type;
  if (type === 'image' || type === 'video' || entry.type === 'image' || entry.type === 'video') return 'media';
  return type === 'file' ? 'document' : 'text';
}

function tileAspect(entry: SummaryEntry): number {
  const w = entry.attachment?.intrinsicWidth;
  const h = entry.attachment?.intrinsicHeight;
  if (typeof w !== 'number' || typeof h !== 'number' || !(w > 0) || !(h > 0)) return 1;
  return clamp(w / h, 0.45, 2.4);
}

export function tileWeight(entry: SummaryEntry): number {
  const bytes = entry.attachment?.facts?.bytes ?? 0;
  const length = entry.content.length + entry.title.length + entry.description.length;
  return clamp((length + Math.log2(bytes + 1) * 32) / 480, 0, 1);
}

function tileUnits(kind: TileKind, aspect: number, weight: number): number {
  if (kind === 'media') return Math.max(0.7, Math.min(2.6, 1.5 / aspect));
  if (kind === 'document') return 1.9;
  return 0.55 + 0.9 * weight;
}

/** The first 22 entries dealt into columns (3 in the sidebar, 4 in the rail), fewest units first. */
export function mosaic(entries: readonly SummaryEntry[], columns: number): MosaicTile[] {
  const fill = Array.from({ length: columns }, () => 0);
  const placed: { kind: TileKind; column: number; start: number; units: number; weight: number }[] = [];
  for (const entry of entries.slice(0, MOSAIC_TILE_LIMIT)) {
    const kind = tileKind(entry);
    const weight = tileWeight(entry);
    const units = tileUnits(kind, tileAspect(entry), weight);
    let column = 0;
    for (let c = 1; c < columns; c += 1) if ((fill[c] as number) < (fill[column] as number)) column = c;
    placed.push({ kind, column, start: fill[column] as number, units, weight });
    fill[column] = (fill[column] as number) + units;
  }
  const fullest = Math.max(0, ...fill);
  if (fullest === 0) return [];
  return placed.map(({ kind, column, start, units, weight }) => {
    const percentage = (units / fullest) * 100;
    const top = (start / fullest) * 100;
    if (kind === 'text') return { kind, column, top, height: clamp(percentage, 3, 8), width: Math.max(35, Math.round(30 + 70 * weight)) };
    return { kind, column, top, height: Math.max(6, percentage), width: 100 };
  });
}
