// The dock's sidebar: a panel 10 px from the left holding the header and the tab's list, with
// the tuck handle on its right edge. Tucked, it slides away until only its sliver shows.
import type { WindowGeometry } from '../model/geometry.ts';
import { navAction, runAction } from '../model/actions.ts';
import { ConversationList } from '../conversation-list/index.ts';
import { LibraryBoardsList } from '../library-boards/index.ts';
import { SidebarHeader } from '../sidebar-header/index.ts';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';
import './sidebar.css';

export function Sidebar(props: { geometry: WindowGeometry }) {
  const { nav, platform } = useMainWindow();
  const tab = useNavigation((state) => state.tab);
  const tucked = useNavigation((state) => state.sidebarTucked);
  const deckOpen = useNavigation((state) => state.deck !== 'closed');
  // The composer's media browser takes the frame's whole width; the sidebar steps aside meanwhile.
  const mediaLibraryOpen = useNavigation((state) => state.mediaLibraryOpen);
  const tuckLabel = useNavigation((state) => navAction('tuck').label(state, platform));
  const { dock, window } = props.geometry;
  const panelHeight = Math.max(0, window.height - 20);
  // Tucked, the panel's right edge stops at the sliver.
  const slide = tucked ? dock.sliver - (dock.panelLeft + dock.panelWidth) : 0;
  // Tucked cards shrink to their collapsed scale with their right edge on the window's left edge.
  const collapsedWidth = props.geometry.rail.width * dock.collapsedScale;
  const cardRight = dock.panelLeft + 10 + dock.card.width + (dock.sliver - (dock.panelLeft + dock.panelWidth));
  const collapse = {
    '--collapse-scale': String(collapsedWidth / dock.card.width),
    '--collapse-shift': `${dock.collapsedCentreX + collapsedWidth / 2 - cardRight}px`,
  } as React.CSSProperties;
  return (
    <aside
      className="sidebar"
      data-tucked={tucked || undefined}
      data-deck={deckOpen || undefined}
      data-media-library={mediaLibraryOpen || undefined}
      inert={mediaLibraryOpen || undefined}
      data-tab={tab}
      aria-label="Sidebar"
      style={{ ...collapse, left: dock.panelLeft, width: dock.panelWidth, height: panelHeight, transform: `translateX(${slide}px)` }}
    >
      <div className="sidebar__panel" inert={tucked || undefined}>
        <SidebarHeader columnWidth={dock.card.width} />
        <div className="sidebar__list" data-hidden={deckOpen || undefined}>
          {tab === 'library' ? <LibraryBoardsList panelWidth={dock.panelWidth} columnWidth={dock.card.width} /> : <ConversationList dock={dock} />}
        </div>
      </div>
      <button type="button" className="tuck-handle" aria-label={tuckLabel} title={tuckLabel} aria-expanded={!tucked} onClick={() => runAction('tuck', nav)} style={{ top: (panelHeight - 72) / 2 }}>
        <span className="tuck-handle__grip" aria-hidden="true" />
      </button>
    </aside>
  );
}
