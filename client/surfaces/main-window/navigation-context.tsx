// The main window's view model and the board it shows, handed to the window's views by context.
// A view reads only the slice it draws, so a change elsewhere does not render it again.
import { createContext, useContext, type ReactNode } from 'react';
import type { BoardState, BoardStore } from '../../boards/board-store.ts';
import type { Platform } from './model/actions.ts';
import type { NavigationModel } from './model/navigation.ts';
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

export function useNavigation<T>(select: (state: NavigationState) => T, equals?: (a: T, b: T) => boolean): T {
  return useStoreSelector(useMainWindow().nav, select, equals);
}

export function useBoard<T>(select: (state: BoardState) => T, equals?: (a: T, b: T) => boolean): T {
  return useStoreSelector(useMainWindow().board, select, equals);
}
