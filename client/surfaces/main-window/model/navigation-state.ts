// The main window's navigation state and the questions views ask of it. The state is a plain
// record; only the rail mode and the tuck are remembered between runs.
import { conversationFrame, frameInset, layoutFor, type FrameGeometry, type InsetCause, type Layout, type RailMode, type Size, type WindowGeometry } from './geometry.ts';
import { still, type Motion } from './motion.ts';
import type { Tab } from './tab-strip.ts';

export type LibraryPlane =
  | { phase: 'rail' }
  | { phase: 'opening' | 'open' | 'closing'; boardId: string };

export type DeckPhase = 'closed' | 'open' | 'exiting';

export type Sheet = { kind: 'none' } | { kind: 'settings' } | { kind: 'chart'; workspaceId: string };

export type SheetRequest = 'settings' | { chart: string };

export type DeckEntryMethod = 'browse' | 'keyboard' | 'tools' | 'agents' | 'host';

/** What the deck took note of when it opened. */
export interface DeckEntry {
  method: DeckEntryMethod;
  conversationId: string;
  viewport: Size;
}

/** A paged switch between conversations (column layout, or a creation with no sidebar). */
export interface PagedSwitch {
  from: string;
  to: string;
  /** 1 when the target lies below the conversation left, -1 above. */
  direction: 1 | -1;
  motion: Motion;
}

export interface NavigationState {
  viewport: Size | null;
  geometry: WindowGeometry | null;
  railMode: RailMode;
  layout: Layout;
  developer: boolean;
  tab: Tab;
  /** 0 Chat, 1 Library, 2 Agents, animated. */
  strip: Motion;
  libraryPlane: LibraryPlane;
  deck: DeckPhase;
  /** 0 closed, 1 open. */
  deckProgress: Motion;
  deckEntry: DeckEntry | null;
  /** The rail's place, counted in slots; whole numbers are slots at rest. */
  deckPosition: number;
  /** False while the rail follows a scroll directly; true when it glides to a slot. */
  deckGlide: boolean;
  tiles: readonly string[] | null;
  sheet: Sheet;
  /** The remembered choice; the sidebar and the frame follow it each at their own time. */
  tucked: boolean;
  sidebarTucked: boolean;
  frameTucked: boolean;
  tabMenuOpen: boolean;
  listScroll: number;
  headerFolded: boolean;
  creating: boolean;
  arrivingConversationId: string | null;
  /** Asks the sidebar list to scroll to its top over this long; `seq` tells one request from the next. */
  listScrollRequest: { seq: number; durationMs: number } | null;
  switching: PagedSwitch | null;
  deleteArmedId: string | null;
  /** The composer's media library menu takes the whole width while open. */
  mediaLibraryOpen: boolean;
}

export function initialNavigationState(railMode: RailMode, tucked: boolean, developer: boolean): NavigationState {
  return {
    viewport: null,
    geometry: null,
    railMode,
    layout: railMode === 'column' ? 'column' : 'dock',
    developer,
    tab: 'chat',
    strip: still(0),
    libraryPlane: { phase: 'rail' },
    deck: 'closed',
    deckProgress: still(0),
    deckEntry: null,
    deckPosition: 0,
    deckGlide: true,
    tiles: null,
    sheet: { kind: 'none' },
    tucked,
    sidebarTucked: tucked,
    frameTucked: tucked,
    tabMenuOpen: false,
    listScroll: 0,
    headerFolded: false,
    creating: false,
    arrivingConversationId: null,
    listScrollRequest: null,
    switching: null,
    deleteArmedId: null,
    mediaLibraryOpen: false,
  };
}

export function layoutOf(state: Pick<NavigationState, 'railMode' | 'geometry'>): Layout {
  return layoutFor(state.railMode, state.geometry?.compact.compact ?? false);
}

export function insetCause(state: NavigationState): InsetCause {
  if (state.layout === 'column') return 'column';
  if (state.mediaLibraryOpen) return 'media-library';
  return state.frameTucked ? 'tucked' : 'sidebar';
}

/** The conversation frame as it stands now; null until the window has been measured. */
export function frameOf(state: NavigationState): FrameGeometry | null {
  if (!state.geometry) return null;
  return conversationFrame(state.geometry.window, frameInset(insetCause(state), state.geometry.dock.dockWidth));
}

/** Whether the sidebar (its header and list) is on screen: dock layout, not tucked. */
export function sidebarShows(state: NavigationState): boolean {
  return state.layout === 'dock' && !state.sidebarTucked;
}

export function openBoardId(plane: LibraryPlane): string | null {
  return plane.phase === 'open' || plane.phase === 'opening' ? plane.boardId : null;
}

export function sheetMatches(sheet: Sheet, request: SheetRequest): boolean {
  if (request === 'settings') return sheet.kind === 'settings';
  return sheet.kind === 'chart' && sheet.workspaceId === request.chart;
}

export function browseLabel(state: Pick<NavigationState, 'tab' | 'deck'>): string {
  const open = state.deck !== 'closed';
  if (state.tab === 'library') return open ? 'Back to the board' : 'Browse all boards full screen';
  return open ? 'Back to the conversation' : 'Browse all conversations full screen';
}

export const TUCK_LABELS = { tuck: 'Tuck the conversation list away', show: 'Show the conversation list' } as const;
