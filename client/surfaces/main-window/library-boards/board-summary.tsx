// What a board's card shows of it, read narrowly from the board: its name, its count and its
// mosaic change only when its own entries do.
import { isLibraryBoard, libraryBoardDisplayName } from '../../../boards/workspace.ts';
import type { Workspace } from '../../../model/workspace.ts';
import { sameList, shallowEqual } from '../hooks/store-selector.tsx';
import { boardEntries, mosaic, type MosaicTile } from '../model/library-summary.ts';
import { useBoard } from '../navigation-context.tsx';

export interface ListedBoard {
  id: string;
  name: string;
}

export function useLibraryBoards(): ListedBoard[] {
  return useBoard(
    (state) => state.workspaces.filter(isLibraryBoard).map((board: Workspace) => ({ id: board.id, name: libraryBoardDisplayName(board) })),
    (a, b) => sameList(a, b, shallowEqual),
  );
}

export function useBoardSummary(boardId: string, columns: number): { count: number; tiles: MosaicTile[] } {
  return useBoard(
    (state) => {
      const entries = boardEntries(boardId, state.workspaces, state.items);
      return { count: entries.length, tiles: mosaic(entries, columns) };
    },
    (a, b) => a.count === b.count && sameList(a.tiles, b.tiles, shallowEqual),
  );
}

export const cardCount = (count: number) => `${count} ${count === 1 ? 'card' : 'cards'}`;
