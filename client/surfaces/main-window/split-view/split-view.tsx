// Split view: two to four conversations side by side, each with a name chip. Another tile's chip
// focuses it; "Single view" (or Escape) goes back to one conversation, the focused one.
import type { ReactNode } from 'react';
import { tileCells } from '../model/deck-rail.ts';
import type { Size } from '../model/geometry.ts';
import { listedConversations } from '../model/conversations.ts';
import { Browse, Single } from '../icons.tsx';
import { navAction, runAction } from '../model/actions.ts';
import { useBoard, useMainWindow, useNavigation } from '../navigation-context.tsx';
import { FrameShadow, frameSize, type FrameProps } from '../conversation-frame/index.ts';
import './split-view.css';

const TILE_RADIUS = 28;

export function SplitView(props: { window: Size; renderConversation(id: string, frame: FrameProps): ReactNode }) {
  const { nav, platform } = useMainWindow();
  const tiles = useNavigation((state) => state.tiles);
  const deckOpen = useNavigation((state) => state.deck !== 'closed');
  const browseLabel = useNavigation((state) => navAction('browse').label(state, platform));
  const activeId = useBoard((state) => state.activeWorkspaceId);
  const names = useBoard((state) => new Map(listedConversations(state.workspaces).map((entry) => [entry.id, entry.name])), (a, b) => a.size === b.size && [...a].every(([id, name]) => b.get(id) === name));
  if (!tiles) return null;
  const cells = tileCells(props.window, tiles.length, deckOpen);
  return (
    <div className="split-view" data-deck={deckOpen || undefined}>
      {tiles.map((id, i) => {
        const cell = cells[i];
        if (!cell) return null;
        const name = names.get(id) ?? '';
        const focused = id === activeId;
        // Chips of the right-hand column sit at their tile's right, clear of the bar at the top centre.
        const side = cell.x + cell.width / 2 > props.window.width / 2 + (deckOpen ? 140 : 0) ? 'end' : 'start';
        return (
          <section key={id} className="split-tile frame-shadow" data-focused={focused || undefined} data-chip={side} aria-label={name} style={{ left: cell.x, top: cell.y, width: cell.width, height: cell.height, ...frameSize({ ...cell, radius: TILE_RADIUS }) }}>
            <FrameShadow />
            {/* The chip sits in the gutter above its tile, clear of the tile's own title row. */}
            {focused ? (
              <span className="split-tile__chip" data-focused="true" aria-label={`${name} (focused)`}>
                {name}
              </span>
            ) : (
              <button type="button" className="split-tile__chip" aria-label={`Focus ${name}`} onClick={() => nav.focusTile(id)}>
                {name}
              </button>
            )}
            <div className="split-tile__body">{props.renderConversation(id, { width: cell.width, height: cell.height, inset: 0, compact: true })}</div>
          </section>
        );
      })}
      {!deckOpen ? (
        <div className="split-view__bar">
          <button type="button" className="split-view__button" aria-label={browseLabel} title={browseLabel} onClick={() => runAction('browse', nav)}>
            <Browse />
          </button>
          <button type="button" className="split-view__button split-view__button--single" aria-label="Exit split view" title="Exit split view" onClick={() => runAction('exit-split', nav)}>
            <Single />
            <span>Single view</span>
          </button>
        </div>
      ) : null}
    </div>
  );
}
