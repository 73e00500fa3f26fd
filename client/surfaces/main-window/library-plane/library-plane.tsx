// The library plane: one open board's view over the conversation frame, or the boards standing
// as a rail of cards. An open board shows its name and card count here; its columns of cards are
// the board view's own.
import { libraryBoardDisplayName } from '../../../boards/workspace.ts';
import type { FrameGeometry, Rect } from '../model/geometry.ts';
import { cardCount, Mosaic, useBoardSummary, useLibraryBoards } from '../library-boards/index.ts';
import { useBoard, useMainWindow } from '../navigation-context.tsx';
import type { LibraryPlane as Plane } from '../model/navigation-state.ts';
import './library-plane.css';

function OpenBoard(props: { boardId: string }) {
  const name = useBoard((state) => {
    const board = state.workspaces.find((workspace) => workspace.id === props.boardId);
    return board ? libraryBoardDisplayName(board) : 'Library';
  });
  const { count } = useBoardSummary(props.boardId, 4);
  return (
    <div className="open-board">
      <h2 className="open-board__name">{name}</h2>
      <p className="open-board__count">{cardCount(count)}</p>
    </div>
  );
}

/** Dock layout: the open board over the frame, fading in as it opens and out as it closes. */
export function LibraryBoardPlane(props: { plane: Plane; rect: FrameGeometry }) {
  if (props.plane.phase === 'rail') return null;
  return (
    <section
      className="library-plane"
      data-phase={props.plane.phase}
      aria-label="Library board"
      style={{ left: props.rect.x, top: props.rect.y, width: props.rect.width, height: props.rect.height, borderRadius: props.rect.radius }}
    >
      <OpenBoard boardId={props.plane.boardId} />
    </section>
  );
}

function RailCard(props: { id: string; name: string; card: Rect; radius: number; onOpen(id: string): void }) {
  const { count, tiles } = useBoardSummary(props.id, 4);
  return (
    <li className="board-rail__slot" style={{ height: props.card.height }}>
      <button type="button" className="board-rail__card" style={{ width: props.card.width, height: props.card.height, borderRadius: props.radius }} onClick={() => props.onOpen(props.id)}>
        <span className="board-rail__name">{props.name}</span>
        <span className="board-rail__count">{cardCount(count)}</span>
        <Mosaic tiles={tiles} columns={4} />
      </button>
    </li>
  );
}

/** The boards as a rail of cards, snapping to the nearest one; a press opens the board. */
export function BoardRail(props: { card: { width: number; height: number; stride: number; radius: number }; viewportHeight: number }) {
  const { nav } = useMainWindow();
  const boards = useLibraryBoards();
  const pad = Math.max(0, (props.viewportHeight - props.card.height) / 2);
  return (
    <ul className="board-rail" aria-label="Library boards" style={{ paddingBlock: pad, gap: props.card.stride - props.card.height }}>
      {boards.map((board) => (
        <RailCard key={board.id} id={board.id} name={board.name} card={{ x: 0, y: 0, width: props.card.width, height: props.card.height }} radius={props.card.radius} onOpen={(id) => nav.openBoard(id)} />
      ))}
    </ul>
  );
}

/** Column layout's Library pane: the rail, or the board opened from it. */
export function LibraryPane(props: { plane: Plane; card: { width: number; height: number; stride: number; radius: number }; viewportHeight: number }) {
  if (props.plane.phase === 'rail') return <BoardRail card={props.card} viewportHeight={props.viewportHeight} />;
  return (
    <section className="library-pane__board" data-phase={props.plane.phase} aria-label="Library board">
      <OpenBoard boardId={props.plane.boardId} />
    </section>
  );
}
