// Which tiles a digest shows, in which section and at what size. A section with no tile is left
// out, heading and all.
import { compositionRows, type BoardDigest } from './board-digest.ts';
import type { ConversationDigest } from './digest.ts';
import { hasSpreadActivity, type Histogram } from './histogram.ts';
import { sectionHeadings, tileTitles, type SectionId, type TileId } from './texts.ts';

export interface ChartTile {
  id: TileId;
  title: string;
  cols: number;
  rows: number;
}

export interface ChartSection {
  id: SectionId;
  heading: string;
  tiles: ChartTile[];
}

export type ChartDigest = ConversationDigest | BoardDigest;

const activityOf = (digest: ChartDigest): Histogram => (digest.scope === 'board' ? digest.activity : digest.turns.activity);
const wide = (tall: boolean): [number, number] => (tall ? [2, 2] : [2, 1]);

interface CatalogueEntry {
  id: TileId;
  section: SectionId;
  order: number;
  /** Columns by rows; null when the tile is not shown for this digest. */
  span(digest: ChartDigest): [number, number] | null;
}

// The working folder tile joins the place section once the client can hold a folder.
const catalogue: readonly CatalogueEntry[] = [
  { id: 'vitals', section: 'vitals', order: 0, span: (d) => wide(hasSpreadActivity(activityOf(d))) },
  { id: 'spend', section: 'vitals', order: 1, span: (d) => (d.scope === 'conversation' && d.turns.total > 0 ? [2, 2] : null) },
  { id: 'composition', section: 'vitals', order: 1, span: (d) => (d.scope === 'board' ? wide(compositionRows(d).length >= 4) : null) },
  { id: 'tags', section: 'vitals', order: 2, span: (d) => (d.scope === 'board' && d.byTag.length > 0 ? wide(d.byTag.length >= 4) : null) },
  { id: 'model', section: 'vitals', order: 3, span: (d) => (d.scope === 'conversation' ? [2, 1] : null) },
  { id: 'usage', section: 'vitals', order: 4, span: (d) => (d.scope === 'conversation' && d.usage.records > 0 ? [2, 1] : null) },
  { id: 'media', section: 'media', order: 0, span: (d) => (d.media.length > 0 ? [2, 2] : null) },
  { id: 'store', section: 'place', order: 0, span: () => [2, 1] },
  { id: 'records', section: 'place', order: 1, span: () => [2, 1] },
  { id: 'egress', section: 'place', order: 2, span: (d) => (d.scope === 'conversation' ? [2, 1] : null) },
  { id: 'actions', section: 'actions', order: 0, span: () => [4, 1] },
];

const sectionOrder: readonly SectionId[] = ['vitals', 'media', 'place', 'actions'];

export function chartSections(digest: ChartDigest): ChartSection[] {
  const sections: ChartSection[] = [];
  for (const id of sectionOrder) {
    const tiles = catalogue
      .filter((entry) => entry.section === id)
      .sort((a, b) => a.order - b.order)
      .flatMap((entry): ChartTile[] => {
        const span = entry.span(digest);
        return span ? [{ id: entry.id, title: tileTitles[entry.id], cols: span[0], rows: span[1] }] : [];
      });
    if (tiles.length > 0) sections.push({ id, heading: sectionHeadings[id], tiles });
  }
  return sections;
}
