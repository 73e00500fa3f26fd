export { LibraryBoardsList } from './library-boards-list.tsx';
export { cardCount, useBoardSummary, useLibraryBoards } from './board-summary.tsx';
export { Mosaic } from './mosaic.tsx';
