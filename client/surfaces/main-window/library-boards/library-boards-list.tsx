// The Library tab's list: one card per library board (name, card count, mosaic), a delete button
// on every board but the Library home, "New board" at the end and the undo notice at the foot.
import { memo, useRef } from 'react';
import { LIBRARY_HOME_ID } from '../../../model/workspace-ids.ts';
import { useEdgeFade } from '../conversation-list/index.ts';
import { useListScroll } from '../conversation-list/list-scroll.tsx';
import { Plus, Trash } from '../icons.tsx';
import { libraryListLayout, listTopPad, foldedHeaderGrid, headerGrid } from '../model/sidebar-layout.ts';
import { openBoardId } from '../model/navigation-state.ts';
import { useBoard, useMainWindow, useNavigation } from '../navigation-context.tsx';
import { BoardToast } from '../toast/index.ts';
import { cardCount, useBoardSummary, useLibraryBoards } from './board-summary.tsx';
import { Mosaic } from './mosaic.tsx';
import './library-boards.css';

const BoardCard = memo(function BoardCard(props: { id: string; name: string; width: number; height: number; open: boolean; leaving: boolean; arriving: boolean }) {
  const { nav, board } = useMainWindow();
  const { count, tiles } = useBoardSummary(props.id, 3);
  return (
    <li className="board-card-slot" data-edge-fade="" data-leaving={props.leaving || undefined} data-arriving={props.arriving || undefined} style={{ height: props.height }}>
      <button type="button" className="list-card board-card" data-active={props.open || undefined} aria-current={props.open ? 'true' : undefined} style={{ width: props.width, height: props.height }} onClick={() => nav.openBoard(props.id)}>
        <span className="board-card__name">{props.name}</span>
        <span className="board-card__count">{cardCount(count)}</span>
        <Mosaic tiles={tiles} columns={3} />
      </button>
      {props.id !== LIBRARY_HOME_ID ? (
        <button type="button" className="board-card__delete" aria-label={`Delete ${props.name}`} title={`Delete ${props.name}`} onClick={() => board.deleteLibraryBoard(props.id)}>
          <Trash />
        </button>
      ) : null}
    </li>
  );
});

export function LibraryBoardsList(props: { panelWidth: number; columnWidth: number }) {
  const { board } = useMainWindow();
  const boards = useLibraryBoards();
  const activeBoardId = useBoard((state) => state.activeBoardId);
  const leaving = useBoard((state) => state.leavingBoardIds);
  const arriving = useBoard((state) => state.arrivingBoardIds);
  const planeBoard = useNavigation((state) => openBoardId(state.libraryPlane));
  const folded = useNavigation((state) => state.headerFolded);
  const layout = libraryListLayout(props.panelWidth, boards.length);
  const scroller = useRef<HTMLDivElement>(null);
  useListScroll(scroller);
  useEdgeFade(scroller, (folded ? foldedHeaderGrid(props.columnWidth) : headerGrid(props.columnWidth)).height + 10, boards.length);
  return (
    <div ref={scroller} className="library-boards" style={{ paddingTop: listTopPad(props.columnWidth) + 8 }}>
      <ul className="library-boards__list" aria-label="Library boards" style={{ gap: 14 }}>
        {boards.map((entry) => (
          <BoardCard
            key={entry.id}
            id={entry.id}
            name={entry.name}
            width={layout.card.width}
            height={layout.card.height}
            open={planeBoard === entry.id || (planeBoard === null && activeBoardId === entry.id)}
            leaving={leaving.includes(entry.id)}
            arriving={arriving.includes(entry.id)}
          />
        ))}
      </ul>
      <button type="button" className="library-boards__new" style={{ height: layout.newBoardHeight, width: layout.card.width }} onClick={() => board.createLibraryBoard()}>
        <Plus />
        <span>New board</span>
      </button>
      <div className="library-boards__foot">
        <BoardToast />
      </div>
    </div>
  );
}
