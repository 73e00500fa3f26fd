// The main window's view model: which tab, plane, deck, tiles and sheet are showing, and every
// move between them. Framework-free (getSnapshot / subscribe / actions); time comes from the
// injected clock and timers, so every timing can be stepped through in a test. Each timer it
// starts is its own and is cleared on dispose or when the state it served has moved on.
import type { Timers } from '../../../boards/save-scheduler.ts';
import type { Workspace } from '../../../model/workspace.ts';
import { DEFAULT_CONVERSATION_ID, isChatConversation, isTemporaryConversation } from '../../../model/workspace-ids.ts';
import { readRailMode, readSidebarTucked, writeRailMode, writeSidebarTucked, type PreferenceStore } from '../../../frame/preferences.ts';
import { listedConversations, type ListedConversation } from './conversations.ts';
import { appendTile, deckDurationMs, snapTarget, SNAP_DELAY_MS, splitDrop } from './deck-rail.ts';
import { windowGeometry, type RailMode, type Size } from './geometry.ts';
import { moveTo, settle, SPRING_SETTLE_MS, still, valueAt } from './motion.ts';
import {
  initialNavigationState,
  layoutOf,
  openBoardId,
  sheetMatches,
  sidebarShows,
  type DeckEntryMethod,
  type LibraryPlane,
  type NavigationState,
  type SheetRequest,
} from './navigation-state.ts';
import { foldProgress, nextHeaderFolded } from './sidebar-layout.ts';
import { addToRunway, swipeCommits, swipeNeighbour, swipeTarget, SWIPE_SETTLE_MS, TAB_INDEX, tabsFor, type Tab } from './tab-strip.ts';

/** What the main window needs of the board store. */
export interface BoardPort {
  getSnapshot(): { workspaces: readonly Workspace[]; activeWorkspaceId: string; activeBoardId: string };
  subscribe(listener: () => void): () => void;
  setActiveWorkspace(id: string): void;
  setActiveBoard(id: string): void;
  createConversation(): Workspace;
  /** Moves a conversation among the conversations; the index counts them, the temporary one aside. */
  reorderConversations?(id: string, toIndex: number): void;
  /** False when refused. Absent where the board cannot delete conversations. */
  deleteConversation?(id: string): boolean;
}

/**
 * What the conversation surface tells the main window. Until a surface answers, nothing is in
 * flight and every draft counts as loaded.
 */
export interface ConversationGate {
  /** The scene owner is at rest. */
  atRest(): boolean;
  blocksSwitching(): boolean;
  draftLoaded(conversationId: string): boolean;
  /** A message is on its way to its place in the thread. */
  sending(): boolean;
}

export const openGate: ConversationGate = {
  atRest: () => true,
  blocksSwitching: () => false,
  draftLoaded: () => true,
  sending: () => false,
};

/** How long past its own length a paged switch whose move never ran on the page still owns the scene. */
export const SWITCH_FALLBACK_GRACE_MS = 400;

export interface NavigationDeps {
  board: BoardPort;
  preferences: PreferenceStore;
  timers: Timers;
  now(): number;
  reducedMotion(): boolean;
  /** The page address's `rail` value, which wins at start and is written back. */
  railFromAddress?: RailMode | null;
  developer?: boolean;
  /** The gate in force while no surface has set one of its own. */
  fallbackGate?: ConversationGate;
}

export const TAB_STRIP_MS = 185;
export const LIBRARY_PLANE_MS = 320;
export const TUCK_INSET_DELAY_MS = 320;
export const UNTUCK_SLIDE_DELAY_MS = 140;
export const CREATION_SETTLE_MS = 520;
export const DELETE_ARM_MS = 2600;

/** The list's scroll to the top before a new conversation is put in. */
export function creationScrollMs(scrollTop: number): number {
  return (0.16 + Math.min(1, Math.max(0, scrollTop) / 1400) ** 0.85 * 0.2) * 1000;
}

export function pagedSwitchMs(places: number): number {
  return Math.min(0.78, 0.38 + 0.1 * Math.abs(places)) * 1000;
}

export type DeckSlot = { kind: 'conversation'; conversation: ListedConversation } | { kind: 'new' };

export interface NavigationModel {
  getSnapshot(): NavigationState;
  subscribe(listener: () => void): () => void;

  setViewport(size: Size): void;
  setRailMode(mode: RailMode): void;
  setDeveloper(developer: boolean): void;
  setGate(gate: ConversationGate | null): void;
  setMediaLibraryOpen(open: boolean): void;
  /** The paged switch's move to `to` has run out on the page. */
  finishSwitch(to: string): void;

  selectTab(tab: Tab): void;
  openTabMenu(): void;
  closeTabMenu(): void;
  toggleSheet(request: SheetRequest): void;
  closeSheet(): void;
  /** The chart for the active conversation, or on Library for the open board; false when there is none. */
  toggleChart(): boolean;
  toggleTuck(): void;
  listScrolled(scrollTop: number): void;
  /**
   * A sideways gesture of `delta` px toward the next tab (negative: the previous one); false when
   * no swipe may run now. 150 ms after the last one it commits or springs back.
   */
  swipe(delta: number): boolean;
  /** The browse control: deck open or closed, or back to Chat from Agents. */
  browse(): void;
  /** A library board chosen from the boards list or the board rail. */
  openBoard(boardId: string): void;
  /** Back from a board to the board rail; the dock always keeps a board open on Library. */
  closeBoard(): boolean;

  openDeck(method: DeckEntryMethod): boolean;
  closeDeck(): void;
  deckSlots(): DeckSlot[];
  deckSlot(): number;
  focusDeckSlot(slot: number): void;
  /** A scroll of the rail by this many slots; the rail snaps 140 ms after the last one. */
  scrollDeck(slots: number): void;
  /** Enter on a slot, or a press without a drag. */
  activateDeckSlot(slot: number): void;
  moveDeckConversation(direction: -1 | 1): void;
  reorderFromDeck(id: string, toSlot: number): void;
  dropOnTileCell(id: string, cell: number): void;
  /** A first press arms, a second within 2.6 s deletes. */
  pressDelete(id: string): void;
  canDelete(id: string): boolean;

  selectConversation(id: string): boolean;
  createConversation(): boolean;
  focusTile(id: string): void;
  exitSplit(): void;

  /** Escape that reached the window; false when nothing here took it. */
  escape(): boolean;
  /** The host's back action. */
  onBack(): boolean;

  activeConversationId(): string;
  dispose(): void;
}

export function createNavigationModel(deps: NavigationDeps): NavigationModel {
  const { board, preferences, timers } = deps;
  const fromAddress = deps.railFromAddress ?? null;
  if (fromAddress) writeRailMode(preferences, fromAddress);
  let state: NavigationState = initialNavigationState(
    fromAddress ?? readRailMode(preferences),
    readSidebarTucked(preferences),
    deps.developer === true,
  );
  const fallbackGate = deps.fallbackGate ?? openGate;
  let gate: ConversationGate = fallbackGate;
  let scrollRequests = 0;
  const listeners = new Set<() => void>();
  const pending = new Map<string, unknown>();

  const emit = () => {
    for (const listener of listeners) listener();
  };
  const set = (patch: Partial<NavigationState>) => {
    state = { ...state, ...patch };
    emit();
  };
  const cancel = (name: string) => {
    if (!pending.has(name)) return;
    timers.clearTimeout(pending.get(name));
    pending.delete(name);
  };
  /** Runs `run` after `ms` under `name`, replacing a timer of that name; zero runs it now. */
  const later = (name: string, ms: number, run: () => void) => {
    cancel(name);
    if (ms <= 0) {
      run();
      return;
    }
    const handle = timers.setTimeout(() => {
      if (pending.get(name) !== handle) return;
      pending.delete(name);
      run();
    }, ms);
    pending.set(name, handle);
  };
  const motionMs = (ms: number) => (deps.reducedMotion() ? 0 : ms);

  const active = () => board.getSnapshot().activeWorkspaceId;
  const conversations = () => listedConversations(board.getSnapshot().workspaces);

  // --- the library plane -------------------------------------------------------------------

  const setPlane = (plane: LibraryPlane) => set({ libraryPlane: plane });

  const openPlane = (boardId: string) => {
    setPlane({ phase: 'opening', boardId });
    later('plane', motionMs(LIBRARY_PLANE_MS), () => {
      if (state.libraryPlane.phase === 'opening' && state.libraryPlane.boardId === boardId) setPlane({ phase: 'open', boardId });
    });
  };

  const closePlane = () => {
    const plane = state.libraryPlane;
    if (plane.phase === 'rail' || plane.phase === 'closing') return;
    setPlane({ phase: 'closing', boardId: plane.boardId });
    later('plane', motionMs(LIBRARY_PLANE_MS), () => {
      if (state.libraryPlane.phase === 'closing') setPlane({ phase: 'rail' });
    });
  };

  /** On Library with the deck closed, the dock always shows a board. */
  const reopenBoardIfBare = () => {
    if (state.layout === 'dock' && state.tab === 'library' && state.deck !== 'open' && openBoardId(state.libraryPlane) === null) {
      openPlane(board.getSnapshot().activeBoardId);
    }
  };

  // --- the tab strip -----------------------------------------------------------------------

  const moveStrip = (tab: Tab, easing: 'ease-out' | 'spring') => {
    const duration = easing === 'spring' ? SPRING_SETTLE_MS : TAB_STRIP_MS;
    set({ strip: moveTo(state.strip, TAB_INDEX[tab], deps.now(), motionMs(duration), easing) });
  };

  const selectTab = (tab: Tab) => {
    if (state.tabMenuOpen) set({ tabMenuOpen: false });
    if (tab === 'agents' && !state.developer) return;
    if (state.layout === 'column') {
      set({ tab });
      moveStrip(tab, 'spring');
      return;
    }
    if (state.deck === 'open') {
      if (state.tab === 'library' && state.libraryPlane.phase !== 'rail') return;
      set({ tab });
      moveStrip(tab, 'spring');
      return;
    }
    if (state.deck === 'exiting') return;
    if (tab === 'agents') {
      openDeck('agents');
      set({ tab });
      moveStrip(tab, 'spring');
      return;
    }
    set({ tab });
    if (tab === 'library') openPlane(board.getSnapshot().activeBoardId);
    else closePlane();
    moveStrip(tab, 'ease-out');
  };

  // --- layout ------------------------------------------------------------------------------

  /** Column layout stops what moves, puts the strip on the tab and the plane on its rail. */
  const relayout = () => {
    const layout = layoutOf(state);
    if (layout === state.layout) return;
    const wasColumn = state.layout === 'column';
    cancel('plane');
    cancel('switch');
    if (state.deck === 'exiting') finishDeckClose();
    set({
      layout,
      strip: still(TAB_INDEX[state.tab]),
      deckProgress: settle(state.deckProgress),
      switching: null,
      ...(layout === 'column' ? { libraryPlane: { phase: 'rail' } as LibraryPlane } : {}),
    });
    if (wasColumn && state.tab === 'library' && state.deck === 'closed') openPlane(board.getSnapshot().activeBoardId);
  };

  // --- the deck ----------------------------------------------------------------------------

  const deckSlots = (): DeckSlot[] => {
    const slots: DeckSlot[] = conversations().map((conversation) => ({ kind: 'conversation', conversation }));
    if (state.layout === 'dock' && !state.tiles) slots.push({ kind: 'new' });
    return slots;
  };

  const slotOf = (id: string) => Math.max(0, conversations().findIndex((conversation) => conversation.id === id));
  const clampSlot = (slot: number) => Math.min(Math.max(0, Math.round(slot)), Math.max(0, deckSlots().length - 1));

  const openDeck = (method: DeckEntryMethod): boolean => {
    if (state.deck !== 'closed' || !gate.atRest() || !isChatConversation(active()) || !state.viewport) return false;
    const now = deps.now();
    const from = valueAt(state.deckProgress, now);
    set({
      deck: 'open',
      deckEntry: { method, conversationId: active(), viewport: state.viewport },
      deckPosition: slotOf(active()),
      deckGlide: true,
      deleteArmedId: null,
      deckProgress: { from, to: 1, startedAt: now, durationMs: motionMs(deckDurationMs(state.layout, 'open', 1 - from)), easing: 'linear' },
    });
    if (state.layout === 'dock' && state.tab === 'library') closePlane();
    return true;
  };

  function finishDeckClose() {
    cancel('deck');
    cancel('snap');
    cancel('delete-arm');
    set({ deck: 'closed', deckEntry: null, deckProgress: still(0), deleteArmedId: null });
  }

  const closeDeck = () => {
    if (state.deck !== 'open') return;
    const now = deps.now();
    const from = valueAt(state.deckProgress, now);
    const duration = motionMs(deckDurationMs(state.layout, 'close', from));
    set({ deck: 'exiting', deckProgress: { from, to: 0, startedAt: now, durationMs: duration, easing: 'linear' } });
    if (state.layout === 'dock' && state.tab === 'agents') {
      set({ tab: 'chat' });
      moveStrip('chat', 'ease-out');
    }
    reopenBoardIfBare();
    later('deck', duration, finishDeckClose);
  };

  const focusDeckSlot = (slot: number) => {
    const next = clampSlot(slot);
    const previous = clampSlot(state.deckPosition);
    set({ deckPosition: next, deckGlide: true, ...(next !== previous ? { deleteArmedId: null } : {}) });
  };

  const scrollDeck = (slots: number) => {
    if (state.deck !== 'open') return;
    const count = deckSlots().length;
    const position = Math.min(Math.max(0, state.deckPosition + slots), Math.max(0, count - 1));
    const armed = Math.round(position) === Math.round(state.deckPosition) ? {} : { deleteArmedId: null };
    set({ deckPosition: position, deckGlide: false, ...armed });
    later('snap', SNAP_DELAY_MS, () => {
      const target = snapTarget(state.deckPosition, deckSlots().length);
      if (target !== null) set({ deckPosition: target, deckGlide: true });
    });
  };

  const openConversationFromDeck = (id: string) => {
    if (active() !== id) board.setActiveWorkspace(id);
    closeDeck();
  };

  const activateDeckSlot = (slot: number) => {
    if (state.deck !== 'open') return;
    const entry = deckSlots()[clampSlot(slot)];
    if (!entry) return;
    focusDeckSlot(slot);
    if (entry.kind === 'new') {
      createConversation();
      return;
    }
    const id = entry.conversation.id;
    if (state.tiles) {
      set({ tiles: appendTile(state.tiles, id) });
      if (active() !== id) board.setActiveWorkspace(id);
      return;
    }
    openConversationFromDeck(id);
  };

  /** The index among conversations other than the temporary one, which always stays first. */
  const reorderIndex = (slot: number) => {
    const listed = conversations();
    const temporaryFirst = listed[0]?.temporary === true ? 1 : 0;
    return Math.max(0, slot - temporaryFirst);
  };

  const reorderFromDeck = (id: string, toSlot: number) => {
    if (!board.reorderConversations || isTemporaryConversation(id)) return;
    const listed = conversations();
    const last = listed.length - 1;
    const target = Math.min(Math.max(listed[0]?.temporary === true ? 1 : 0, Math.round(toSlot)), last);
    if (listed[target]?.id === id) return;
    board.reorderConversations(id, reorderIndex(target));
    set({ deckPosition: slotOf(id), deckGlide: true });
  };

  const moveDeckConversation = (direction: -1 | 1) => {
    const entry = deckSlots()[clampSlot(state.deckPosition)];
    if (!entry || entry.kind !== 'conversation') return;
    reorderFromDeck(entry.conversation.id, clampSlot(state.deckPosition) + direction);
  };

  const dropOnTileCell = (id: string, cell: number) => {
    if (state.deck !== 'open') return;
    const drop = splitDrop(state.tiles, id, active(), cell);
    if (drop.kind === 'close-deck') {
      closeDeck();
      return;
    }
    set({ tiles: drop.tiles, deckPosition: clampSlot(state.deckPosition) });
  };

  const canDelete = (id: string) => {
    // The board keeps the temporary conversation and the built-in sample one whatever is asked.
    if (!board.deleteConversation || isTemporaryConversation(id) || id === DEFAULT_CONVERSATION_ID) return false;
    return conversations().filter((conversation) => !conversation.temporary).length > 1;
  };

  const pressDelete = (id: string) => {
    if (!canDelete(id)) return;
    if (state.deleteArmedId === id) {
      cancel('delete-arm');
      set({ deleteArmedId: null });
      board.deleteConversation?.(id);
      return;
    }
    set({ deleteArmedId: id });
    later('delete-arm', DELETE_ARM_MS, () => set({ deleteArmedId: null }));
  };

  // --- conversations -----------------------------------------------------------------------

  const selectConversation = (id: string): boolean => {
    if (id === active() || !gate.draftLoaded(id) || state.deck !== 'closed' || gate.blocksSwitching()) return false;
    board.setActiveWorkspace(id);
    return true;
  };

  const pagedSwitch = (to: string): boolean => {
    const from = active();
    if (state.switching || gate.blocksSwitching() || !gate.draftLoaded(from) || !gate.draftLoaded(to) || from === to) return false;
    const places = slotOf(to) - slotOf(from);
    const duration = motionMs(pagedSwitchMs(places));
    // What belonged to the conversation left behind goes with it: its chart and the composer's
    // media library; its own search, menus, draft and scroll are the surface's to close and keep.
    if (state.sheet.kind === 'chart' && state.sheet.workspaceId === from) set({ sheet: { kind: 'none' } });
    if (state.mediaLibraryOpen) set({ mediaLibraryOpen: false });
    board.setActiveWorkspace(to);
    set({ switching: { from, to, direction: places >= 0 ? 1 : -1, motion: { from: 0, to: 1, startedAt: deps.now(), durationMs: duration, easing: 'ease-out' } } });
    // The move starts at the next frame drawn, later on a busy page, and says itself when it has run
    // out; the clock only ends a switch whose move never ran.
    later('switch', duration > 0 ? duration + SWITCH_FALLBACK_GRACE_MS : 0, () => set({ switching: null }));
    return true;
  };

  const becomeActive = (id: string) => {
    if (state.deck === 'closed' && state.tab !== 'chat') selectTab('chat');
    if (state.deck === 'open') {
      focusDeckSlot(slotOf(id));
      openConversationFromDeck(id);
    } else if (sidebarShows(state)) selectConversation(id);
    else pagedSwitch(id);
  };

  const createConversation = (): boolean => {
    if (gate.sending() || state.switching || state.creating) return false;
    scrollRequests += 1;
    const scrollMs = motionMs(creationScrollMs(state.listScroll));
    set({ creating: true, listScrollRequest: { seq: scrollRequests, durationMs: scrollMs } });
    later('create', scrollMs, () => {
      const conversation = board.createConversation();
      set({ arrivingConversationId: conversation.id });
      later('create', motionMs(CREATION_SETTLE_MS), () => {
        set({ creating: false, arrivingConversationId: null });
        becomeActive(conversation.id);
      });
    });
    return true;
  };

  // --- tab swiping --------------------------------------------------------------------------

  let gesture: { base: number; runway: number; neighbour: Tab | null } | null = null;

  const swipeAllowed = () => {
    const quiet = state.sheet.kind === 'none' && !state.tabMenuOpen;
    const open = (state.layout === 'column' && state.deck === 'closed' && state.tiles === null) || state.deck === 'open';
    if (!quiet || !open) return false;
    if (state.tab === 'library') {
      const phase = state.libraryPlane.phase;
      if (phase === 'opening' || phase === 'closing') return false;
      if (state.layout === 'dock' && phase === 'open') return false;
    }
    return true;
  };

  const settleSwipe = () => {
    const done = gesture;
    gesture = null;
    if (!done) return;
    if (done.neighbour && swipeCommits(done.runway)) selectTab(done.neighbour);
    else moveStrip(state.tab, 'spring');
  };

  const swipe = (delta: number): boolean => {
    if (!gesture && !swipeAllowed()) return false;
    gesture ??= { base: TAB_INDEX[state.tab], runway: 0, neighbour: null };
    const runway = addToRunway(gesture.runway, delta);
    const neighbour = swipeNeighbour(tabsFor(state.developer), state.tab, runway);
    // Past the first or the last tab there is nowhere to go: the strip stays on its tab.
    gesture = { ...gesture, runway: neighbour ? runway : 0, neighbour };
    const now = deps.now();
    set({ strip: { from: valueAt(state.strip, now), to: swipeTarget(gesture.base, gesture.runway), startedAt: now, durationMs: motionMs(600), easing: 'follow' } });
    later('swipe', SWIPE_SETTLE_MS, settleSwipe);
    return true;
  };

  const exitSplit = () => {
    if (state.tiles) set({ tiles: null });
  };

  // --- sheets and the rest -----------------------------------------------------------------

  const toggleSheet = (request: SheetRequest) => {
    if (sheetMatches(state.sheet, request)) set({ sheet: { kind: 'none' } });
    else set({ sheet: request === 'settings' ? { kind: 'settings' } : { kind: 'chart', workspaceId: request.chart } });
  };

  const toggleTuck = () => {
    const tucked = !state.tucked;
    writeSidebarTucked(preferences, tucked);
    cancel('tuck');
    if (tucked) {
      set({ tucked, sidebarTucked: true });
      later('tuck', motionMs(TUCK_INSET_DELAY_MS), () => set({ frameTucked: true }));
    } else {
      set({ tucked, frameTucked: false });
      later('tuck', motionMs(UNTUCK_SLIDE_DELAY_MS), () => set({ sidebarTucked: false }));
    }
  };

  const escape = (): boolean => {
    if (state.tabMenuOpen || state.sheet.kind !== 'none') return false;
    if (state.deck === 'open') {
      if (state.layout === 'dock' && state.tab === 'agents') selectTab('chat');
      else closeDeck();
      return true;
    }
    if (state.deck === 'closed' && state.tiles) {
      exitSplit();
      return true;
    }
    // The board view's own Escape: back from the board to the rail.
    if (state.layout === 'column' && state.tab === 'library' && openBoardId(state.libraryPlane) !== null) {
      closePlane();
      return true;
    }
    if (state.layout === 'column' && ((state.tab === 'library' && openBoardId(state.libraryPlane) === null) || state.tab === 'agents')) {
      selectTab('chat');
      return true;
    }
    return false;
  };

  const unsubscribeBoard = board.subscribe(() => {
    // A deletion can leave the rail shorter than its place.
    if (state.deck === 'open' && state.deckPosition > deckSlots().length - 1) focusDeckSlot(state.deckPosition);
  });

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },

    setViewport(size) {
      const viewport = state.viewport;
      if (viewport && viewport.width === size.width && viewport.height === size.height) return;
      set({ viewport: { ...size }, geometry: windowGeometry(size) });
      relayout();
    },
    setRailMode(mode) {
      writeRailMode(preferences, mode);
      if (mode === state.railMode) return;
      set({ railMode: mode });
      relayout();
    },
    setDeveloper(developer) {
      if (developer === state.developer) return;
      set({ developer });
      if (!developer && state.tab === 'agents') {
        // The Agents tab goes with the developer experience, even where a tab change is refused.
        set({ tab: 'chat' });
        moveStrip('chat', 'ease-out');
        reopenBoardIfBare();
      }
    },
    setGate(next) {
      gate = next ?? fallbackGate;
    },
    setMediaLibraryOpen(open) {
      if (open !== state.mediaLibraryOpen) set({ mediaLibraryOpen: open });
    },
    finishSwitch(to) {
      if (state.switching?.to !== to) return;
      cancel('switch');
      set({ switching: null });
    },

    selectTab,
    openTabMenu: () => set({ tabMenuOpen: true }),
    closeTabMenu: () => {
      if (state.tabMenuOpen) set({ tabMenuOpen: false });
    },
    toggleSheet,
    closeSheet: () => {
      if (state.sheet.kind !== 'none') set({ sheet: { kind: 'none' } });
    },
    toggleChart() {
      if (state.tab === 'library') {
        const boardId = openBoardId(state.libraryPlane);
        if (boardId === null) return false;
        toggleSheet({ chart: boardId });
        return true;
      }
      toggleSheet({ chart: active() });
      return true;
    },
    toggleTuck,
    swipe,
    listScrolled(scrollTop) {
      const headerFolded = nextHeaderFolded(state.headerFolded, foldProgress(scrollTop));
      if (scrollTop !== state.listScroll || headerFolded !== state.headerFolded) set({ listScroll: scrollTop, headerFolded });
    },
    browse() {
      if (state.tab === 'agents') {
        selectTab('chat');
        return;
      }
      if (state.deck === 'open') closeDeck();
      else if (state.deck === 'closed') openDeck('browse');
    },

    openBoard(boardId) {
      board.setActiveBoard(boardId);
      const id = board.getSnapshot().activeBoardId;
      if (state.tab !== 'library') selectTab('library');
      if (state.deck === 'open') {
        closeDeck();
        return;
      }
      if (openBoardId(state.libraryPlane) !== id) openPlane(id);
    },
    closeBoard() {
      if (state.layout === 'dock' || openBoardId(state.libraryPlane) === null) return false;
      closePlane();
      return true;
    },

    openDeck,
    closeDeck,
    deckSlots,
    deckSlot: () => clampSlot(state.deckPosition),
    focusDeckSlot,
    scrollDeck,
    activateDeckSlot,
    moveDeckConversation,
    reorderFromDeck,
    dropOnTileCell,
    pressDelete,
    canDelete,

    selectConversation,
    createConversation,
    focusTile(id) {
      if (state.tiles?.includes(id) && id !== active()) board.setActiveWorkspace(id);
    },
    exitSplit,

    escape,
    onBack() {
      if (state.sheet.kind !== 'none') {
        set({ sheet: { kind: 'none' } });
        return true;
      }
      if (state.deck === 'open') {
        closeDeck();
        return true;
      }
      if (state.tab !== 'chat') {
        selectTab('chat');
        return true;
      }
      return false;
    },

    activeConversationId: active,
    dispose() {
      unsubscribeBoard();
      for (const handle of pending.values()) timers.clearTimeout(handle);
      pending.clear();
      listeners.clear();
    },
  };
}
