// The main window's view model and the board it shows, handed to the window's views by context.
// A view reads only the slice it draws, so a change elsewhere does not render it again.
import { createContext, useCallback, useContext, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import type { BoardState, BoardStore } from '../../boards/board-store.ts';
import type { Platform } from './model/actions.ts';
import type { ConversationGate, NavigationModel } from './model/navigation.ts';
import type { Tab } from './model/tab-strip.ts';
import type { NavigationState } from './model/navigation-state.ts';
import { useStoreSelector } from './hooks/store-selector.tsx';

export interface MainWindowContextValue {
  nav: NavigationModel;
  board: BoardStore;
  platform: Platform;
  reducedMotion(): boolean;
  /** The clock the view model's motion records are written in. */
  now(): number;
  /** The plane menus open in, above the tab titles; null before the window has mounted. */
  menuLayer: HTMLElement | null;
}

const MainWindowContext = createContext<MainWindowContextValue | null>(null);

export function MainWindowProvider(props: { value: MainWindowContextValue; children?: ReactNode }) {
  return <MainWindowContext.Provider value={props.value}>{props.children}</MainWindowContext.Provider>;
}

export function useMainWindow(): MainWindowContextValue {
  const value = useContext(MainWindowContext);
  if (value === null) throw new Error('useMainWindow() was called outside the main window');
  return value;
}

/** What a surface inside the main window may ask of it: its Tools, shortcuts and menus. */
export interface WindowCommands {
  openDeck(): boolean;
  selectTab(tab: Tab): void;
  toggleSettings(): void;
  /** False on Library when no board is open. */
  toggleChart(): boolean;
  /** Whether the board would take a deletion of this conversation (never the temporary or the sample one, nor the last). */
  canDeleteConversation(id: string): boolean;
  createConversation(): boolean;
  /** The composer's media library menu takes the frame's whole width while open. */
  setMediaLibraryOpen(open: boolean): void;
  /** Tells the window what the surface is doing, so that the deck and switches wait for it. */
  setGate(gate: ConversationGate | null): void;
}

/** The main window's commands, or null outside a main window (a surface shown on its own). */
export function useWindowCommands(): WindowCommands | null {
  const value = useContext(MainWindowContext);
  return useMemo(() => {
    if (!value) return null;
    const { nav } = value;
    return {
      openDeck: () => nav.openDeck('tools'),
      selectTab: (tab) => nav.selectTab(tab),
      toggleSettings: () => nav.toggleSheet('settings'),
      toggleChart: () => nav.toggleChart(),
      canDeleteConversation: (id) => nav.canDelete(id),
      createConversation: () => nav.createConversation(),
      setMediaLibraryOpen: (open) => nav.setMediaLibraryOpen(open),
      setGate: (gate) => nav.setGate(gate),
    };
  }, [value]);
}

const noSubscription = () => () => undefined;

/** Whether the window shows the chart of this workspace; false outside a main window. */
export function useChartOpen(workspaceId: string): boolean {
  const nav = useContext(MainWindowContext)?.nav ?? null;
  const subscribe = useCallback((listener: () => void) => (nav ? nav.subscribe(listener) : noSubscription()), [nav]);
  const read = () => {
    const sheet = nav?.getSnapshot().sheet;
    return sheet?.kind === 'chart' && sheet.workspaceId === workspaceId;
  };
  return useSyncExternalStore(subscribe, read, read);
}

const noWindow = { getSnapshot: () => null, subscribe: () => () => undefined };
const sheetShows = (state: NavigationState | null) => state !== null && state.sheet.kind !== 'none';

/** Whether a sheet (settings, chart) stands over the window, taking its keys; false outside one. */
export function useSheetOpen(): boolean {
  const value = useContext(MainWindowContext);
  return useStoreSelector<NavigationState | null, boolean>(value?.nav ?? noWindow, sheetShows);
}

export function useNavigation<T>(select: (state: NavigationState) => T, equals?: (a: T, b: T) => boolean): T {
  return useStoreSelector(useMainWindow().nav, select, equals);
}

export function useBoard<T>(select: (state: BoardState) => T, equals?: (a: T, b: T) => boolean): T {
  return useStoreSelector(useMainWindow().board, select, equals);
}

const switchRuns = (state: NavigationState | null) => state?.switching != null;

/** Whether the window is paging from one conversation to another; false outside a main window. */
export function usePagedSwitchRunning(): boolean {
  const value = useContext(MainWindowContext);
  return useStoreSelector<NavigationState | null, boolean>(value?.nav ?? noWindow, switchRuns);
}
