// What the chart of a library board states: its cards counted every way the board can group
// them, its view settings, when the cards were made, their media and where the board is kept.
import { libraryEntries } from '../../../boards/library-entries.ts';
import { FEELING_TAGS, STATUSES, itemFeeling, itemStatus, libraryBoardDisplayName, libraryChromeOf } from '../../../boards/workspace.ts';
import type { AuditEvent } from '../../../model/audit.ts';
import type { MediaRef } from '../../../model/media.ts';
import { LIBRARY_HOME_ID } from '../../../model/workspace-ids.ts';
import { itemMedia, type GroupingMode, type ViewerMode, type VerevuruzItem, type Workspace } from '../../../model/workspace.ts';
import type { StoreState } from './digest.ts';
import { activityHistogram, type Histogram } from './histogram.ts';

export interface CountRow {
  key: string;
  label: string;
  count: number;
  color: string;
}

export interface BoardDigest {
  scope: 'board';
  workspaceId: string;
  name: string;
  /** The Library home cannot be deleted. */
  home: boolean;
  cards: number;
  byStatus: CountRow[];
  byType: CountRow[];
  byFeeling: CountRow[];
  byTag: CountRow[];
  groupingMode: GroupingMode;
  viewerMode: ViewerMode;
  activity: Histogram;
  first: string | null;
  last: string | null;
  media: MediaRef[];
  storage: { state: StoreState; events: number; latest: { timestamp: string; action: string } | null };
}

export interface BoardFacts {
  board: Workspace;
  workspaces: readonly Workspace[];
  items: readonly VerevuruzItem[];
  events: readonly AuditEvent[];
  storeState: StoreState;
}

const TYPE_ROWS: readonly { key: string; label: string; color: string }[] = [
  { key: 'text', label: 'NOTES', color: '#94a3b8' },
  { key: 'image', label: 'IMAGES', color: '#60a5fa' },
  { key: 'video', label: 'VIDEOS', color: '#f472b6' },
  { key: 'link', label: 'LINKS', color: '#34d399' },
];

// A cool-to-warm ramp for the four feeling steps: nothing elsewhere gives them colours.
const FEELING_COLORS = ['#93c5fd', '#a5b4fc', '#fcd34d', '#fb923c'];

/** The grouping grammar's type: files and widgets count with the notes. */
export function typeKey(item: Pick<VerevuruzItem, 'type'>): string {
  return item.type === 'file' || item.type === 'widget' ? 'text' : item.type;
}

function counted(rows: readonly { key: string; label: string; color: string }[], keyOf: (item: VerevuruzItem) => string, cards: readonly VerevuruzItem[]): CountRow[] {
  const counts = new Map<string, number>();
  for (const card of cards) counts.set(keyOf(card), (counts.get(keyOf(card)) ?? 0) + 1);
  return rows.map((row) => ({ ...row, count: counts.get(row.key) ?? 0 })).filter((row) => row.count > 0);
}

const byCount = (rows: CountRow[]) => [...rows].sort((a, b) => b.count - a.count);

export function boardDigest(facts: BoardFacts): BoardDigest {
  const { board } = facts;
  const cards = libraryEntries(board.id, facts.workspaces, facts.items).filter((item) => item.deletedAt === undefined);
  const chrome = libraryChromeOf(board);
  const times = cards.map((card) => Date.parse(card.createdAt)).filter((time) => Number.isFinite(time));
  const iso = (time: number | undefined) => (time === undefined ? null : new Date(time).toISOString());
  const latest = facts.events[0];
  return {
    scope: 'board',
    workspaceId: board.id,
    name: libraryBoardDisplayName(board),
    home: board.id === LIBRARY_HOME_ID,
    cards: cards.length,
    byStatus: byCount(counted(STATUSES.map((s) => ({ key: s.status, label: s.label, color: s.color })), (card) => itemStatus(card), cards)),
    byType: byCount(counted(TYPE_ROWS, typeKey, cards)),
    byFeeling: byCount(counted([1, 2, 3, 4].map((n) => ({ key: String(n), label: String(n), color: FEELING_COLORS[n - 1]! })), (card) => String(itemFeeling(card)), cards)),
    byTag: byCount(tagRows(cards)),
    groupingMode: chrome.groupingMode,
    viewerMode: chrome.viewerMode,
    activity: activityHistogram(cards.map((card) => card.createdAt)),
    first: iso(times.length > 0 ? Math.min(...times) : undefined),
    last: iso(times.length > 0 ? Math.max(...times) : undefined),
    media: cards.flatMap((card) => itemMedia(card)),
    storage: { state: facts.storeState, events: facts.events.length, latest: latest ? { timestamp: latest.timestamp, action: latest.action } : null },
  };
}

/** A card may carry several tags; each counts once for it. */
function tagRows(cards: readonly VerevuruzItem[]): CountRow[] {
  return FEELING_TAGS.map((t) => ({ key: t.tag, label: t.tag, color: t.color, count: cards.filter((card) => card.tags?.includes(t.tag) === true).length })).filter((row) => row.count > 0);
}

/** The rows the composition tile draws: by type or feeling when the board groups so, else by status. */
export function compositionRows(digest: BoardDigest): CountRow[] {
  const rows = digest.groupingMode === 'type' ? digest.byType : digest.groupingMode === 'feeling' ? digest.byFeeling : digest.byStatus;
  return rows.slice(0, 7);
}

/** The heading's mode: type and feeling as they are, status for status and date grouping alike. */
export function compositionMode(digest: BoardDigest): 'type' | 'feeling' | 'status' {
  return digest.groupingMode === 'type' || digest.groupingMode === 'feeling' ? digest.groupingMode : 'status';
}

export const GROUPING_CYCLE: readonly GroupingMode[] = ['status', 'type', 'date', 'feeling'];

export function nextGrouping(mode: GroupingMode): GroupingMode {
  return GROUPING_CYCLE[(GROUPING_CYCLE.indexOf(mode) + 1) % GROUPING_CYCLE.length] ?? 'status';
}

export function nextViewer(mode: ViewerMode): ViewerMode {
  return mode === 'pemby' ? 'dr' : 'pemby';
}
