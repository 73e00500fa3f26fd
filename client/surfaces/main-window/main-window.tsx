// The main window: the planes in their order (matte, conversation frame or split tiles, library
// plane, sidebar, deck, tab titles, menus), the window-wide keys and the host's back action. It
// owns its view model for as long as it shows one board.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import type { BoardStore } from '../../boards/board-store.ts';
import { pageTimers } from '../../boards/save-scheduler.ts';
import { useExperience } from '../../frame/experience-provider.tsx';
import type { HostAdapter } from '../../frame/host.ts';
import { pageStore } from '../../frame/local-storage.browser.ts';
import type { PreferenceStore } from '../../frame/preferences.ts';
import { railFromAddress } from './address.browser.ts';
import { ConversationFrame, PlainConversation, type FrameProps } from './conversation-frame/index.ts';
import { Deck } from './deck/index.ts';
import { CompactControls } from './header-controls/index.ts';
import { useFrameLoop } from './hooks/frame-loop.tsx';
import { useTabSwipe } from './hooks/tab-swipe.tsx';
import { LibraryBoardPlane, LibraryPane } from './library-plane/index.ts';
import { PagedSwitchMotion } from './paged-switch/index.ts';
import { deckKey, windowKey, type KeyInput } from './model/keys.ts';
import { isMoving, valueAt } from './model/motion.ts';
import { createNavigationModel } from './model/navigation.ts';
import { frameOf, sidebarShows, type Sheet } from './model/navigation-state.ts';
import type { FrameGeometry } from './model/geometry.ts';
import { MainWindowProvider, useBoard, useMainWindow, useNavigation, type MainWindowContextValue } from './navigation-context.tsx';
import { pagePlatform } from './platform.browser.ts';
import { prefersReducedMotion } from './reduced-motion.browser.ts';
import { sceneGate } from './model/scene-gate.ts';
import { readSceneMark } from './scene-mark.browser.ts';
import { Sidebar } from './sidebar/index.ts';
import { SplitView } from './split-view/index.ts';
import { TabTitles } from './tab-titles/index.ts';
import { BoardToast } from './toast/index.ts';
import { subscribeWindowSize, windowSize } from './window-size.browser.ts';
import '../tokens.css';
import './main-window.css';

export type RenderConversation = (conversationId: string, frame: FrameProps, compactControls?: ReactNode) => ReactNode;

/**
 * What draws the sheets: rendered always, told which sheet is open, how to close it and where the
 * conversation frame stands (null before the window is measured), which the chart sheet covers.
 */
export type RenderSheets = (sheet: Sheet, close: () => void, frame: FrameGeometry | null) => ReactNode;

export interface MainWindowProps {
  board: BoardStore;
  /** What fills a conversation frame; without one, the conversation's name. */
  renderConversation?: RenderConversation;
  /** The settings and chart sheets; without it only the sheet state is kept. */
  renderSheets?: RenderSheets;
  host?: Pick<HostAdapter, 'onBack'>;
  preferences?: PreferenceStore;
}

const plainConversation: RenderConversation = (conversationId, frame, compactControls) => (
  <PlainConversation conversationId={conversationId} frame={frame} compactControls={compactControls} />
);

const now = () => performance.now();

const editable = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));

function keyInput(event: KeyboardEvent): KeyInput {
  return { key: event.key, ctrlKey: event.ctrlKey, metaKey: event.metaKey, altKey: event.altKey, shiftKey: event.shiftKey };
}

export function MainWindow(props: MainWindowProps) {
  const { activeMode } = useExperience();
  const preferences = props.preferences ?? pageStore;
  const root = useRef<HTMLDivElement>(null);
  const [nav] = useState(() =>
    createNavigationModel({
      board: props.board,
      preferences,
      timers: pageTimers,
      now,
      reducedMotion: prefersReducedMotion,
      railFromAddress: railFromAddress(),
      developer: activeMode === 'developer',
      // Until the surface tells the window more, the scene owner it shows on its root decides.
      fallbackGate: sceneGate(() => readSceneMark(root.current)),
    }),
  );
  const [menuLayer, setMenuLayer] = useState<HTMLElement | null>(null);
  const [context] = useState<Omit<MainWindowContextValue, 'menuLayer'>>(() => ({
    nav,
    board: props.board,
    platform: pagePlatform(),
    reducedMotion: prefersReducedMotion,
    now,
  }));
  const value = { ...context, menuLayer };
  // One memoised value per layer change; a new object every render would wake every consumer.
  const provided = useStableContext(value);

  useLayoutEffect(() => {
    nav.setViewport(windowSize());
    return subscribeWindowSize((size) => nav.setViewport(size));
  }, [nav]);
  useEffect(() => nav.setDeveloper(activeMode === 'developer'), [nav, activeMode]);
  useEffect(() => () => nav.dispose(), [nav]);
  useEffect(() => props.host?.onBack?.(() => nav.onBack()), [nav, props.host]);
  useTabSwipe(root, nav);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const input = keyInput(event);
      const taken = (!editable(event.target) && deckKey(nav, input)) || windowKey(nav, input);
      if (taken) event.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [nav]);

  return (
    <MainWindowProvider value={provided}>
      <WindowPlanes root={root} renderConversation={props.renderConversation ?? plainConversation}>
        {props.renderSheets ? <Sheets render={props.renderSheets} /> : null}
        <div ref={setMenuLayer} className="main-window__menu-layer" />
      </WindowPlanes>
    </MainWindowProvider>
  );
}

function Sheets(props: { render: RenderSheets }) {
  const { nav } = useMainWindow();
  const sheet = useNavigation((state) => state.sheet);
  const frame = useNavigation(frameOf, sameFrame);
  return <div className="main-window__sheets">{props.render(sheet, nav.closeSheet, frame)}</div>;
}

const sameFrame = (a: FrameGeometry | null, b: FrameGeometry | null) =>
  a === b || (a !== null && b !== null && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height && a.radius === b.radius);

function useStableContext(value: MainWindowContextValue): MainWindowContextValue {
  const last = useRef(value);
  if (last.current.menuLayer !== value.menuLayer || last.current.nav !== value.nav) last.current = value;
  return last.current;
}

/** Planes that fade out as the deck opens: the matte and the frame under the deck's cards. */
function useDeckFade(ref: React.RefObject<HTMLElement | null>): void {
  const { now: clock } = useMainWindow();
  const progress = useNavigation((state) => state.deckProgress);
  useFrameLoop(() => {
    const t = clock();
    if (ref.current) ref.current.style.opacity = String(1 - valueAt(progress, t));
    return isMoving(progress, t);
  }, [progress]);
}

function WindowPlanes(props: { root: React.RefObject<HTMLDivElement | null>; renderConversation: RenderConversation; children?: ReactNode }) {
  const layout = useNavigation((state) => state.layout);
  const geometry = useNavigation((state) => state.geometry);
  const tab = useNavigation((state) => state.tab);
  const deck = useNavigation((state) => state.deck);
  const sheet = useNavigation((state) => state.sheet);
  const tucked = useNavigation((state) => state.tucked);
  const tiles = useNavigation((state) => state.tiles);
  const libraryListShows = useNavigation((state) => sidebarShows(state) && state.tab === 'library');
  const matte = useRef<HTMLDivElement>(null);
  useDeckFade(matte);
  return (
    <div
      ref={props.root}
      className="main-window"
      data-layout={layout}
      data-tab={tab}
      data-deck={deck}
      data-sheet={sheet.kind === 'chart' ? 'chart' : sheet.kind}
      data-tucked={tucked || undefined}
      data-split={tiles ? 'true' : undefined}
    >
      <div ref={matte} className="main-window__matte" />
      {geometry ? (
        layout === 'dock' ? (
          <DockPlanes renderConversation={props.renderConversation} />
        ) : (
          <ColumnPlanes renderConversation={props.renderConversation} />
        )
      ) : null}
      {geometry && deck !== 'closed' ? <DeckPlane /> : null}
      {deck === 'closed' && !libraryListShows ? <BoardToast placement="window" /> : null}
      {props.children}
    </div>
  );
}

function DeckPlane() {
  const geometry = useNavigation((state) => state.geometry);
  const frame = useNavigation(frameOf, (a, b) => a?.x === b?.x && a?.width === b?.width && a?.height === b?.height);
  if (!geometry || !frame) return null;
  return <Deck geometry={geometry} frame={frame} />;
}

function ActiveConversationFrame(props: { renderConversation: RenderConversation; compactControls?: ReactNode }) {
  const frame = useNavigation(frameOf, (a, b) => a?.x === b?.x && a?.width === b?.width && a?.height === b?.height);
  const compact = useNavigation((state) => state.layout === 'column');
  const activeId = useBoard((state) => state.activeWorkspaceId);
  const element = useRef<HTMLDivElement>(null);
  useDeckFade(element);
  if (!frame) return null;
  return (
    <>
      <div ref={element} className="main-window__frame-fade">
        <ConversationFrame rect={frame}>
          {props.renderConversation(activeId, { width: frame.width, height: frame.height, inset: frame.x, compact }, props.compactControls)}
        </ConversationFrame>
      </div>
      <PagedSwitchMotion live={element} />
    </>
  );
}

function DockPlanes(props: { renderConversation: RenderConversation }) {
  const geometry = useNavigation((state) => state.geometry);
  const plane = useNavigation((state) => state.libraryPlane);
  const tab = useNavigation((state) => state.tab);
  const tiles = useNavigation((state) => state.tiles !== null);
  const frame = useNavigation(frameOf, (a, b) => a?.x === b?.x && a?.width === b?.width && a?.height === b?.height);
  if (!geometry || !frame) return null;
  if (tiles) return <SplitView window={geometry.window} renderConversation={(id, tile) => props.renderConversation(id, tile)} />;
  return (
    <>
      <ActiveConversationFrame renderConversation={props.renderConversation} />
      {tab === 'library' ? <LibraryBoardPlane plane={plane} rect={frame} /> : null}
      <Sidebar geometry={geometry} />
    </>
  );
}

/** Column layout: the tabs side by side, one window wide each, moved with the tab strip. */
function ColumnPlanes(props: { renderConversation: RenderConversation }) {
  const { now: clock } = useMainWindow();
  const geometry = useNavigation((state) => state.geometry);
  const strip = useNavigation((state) => state.strip);
  const plane = useNavigation((state) => state.libraryPlane);
  const tab = useNavigation((state) => state.tab);
  const tiles = useNavigation((state) => state.tiles !== null);
  const stripElement = useRef<HTMLDivElement>(null);
  const width = geometry?.window.width ?? 0;
  useFrameLoop(() => {
    const t = clock();
    if (stripElement.current) stripElement.current.style.transform = `translateX(${-valueAt(strip, t) * width}px)`;
    return isMoving(strip, t);
  }, [strip, width]);
  if (!geometry) return null;
  const { window: size, column } = geometry;
  const card = { width: column.width, height: column.height, stride: column.stride, radius: column.radius };
  return (
    <>
      <div ref={stripElement} className="column-strip">
        <div className="column-strip__pane" data-pane="chat" inert={tab !== 'chat' || undefined}>
          {tiles ? (
            <SplitView window={size} renderConversation={(id, tile) => props.renderConversation(id, tile)} />
          ) : (
            <ActiveConversationFrame renderConversation={props.renderConversation} compactControls={<CompactControls />} />
          )}
        </div>
        <div className="column-strip__pane" data-pane="library" style={{ left: size.width }} inert={tab !== 'library' || undefined}>
          <LibraryPane plane={plane} card={card} viewportHeight={size.height} />
        </div>
        <div className="column-strip__pane" data-pane="agents" style={{ left: 2 * size.width }} inert={tab !== 'agents' || undefined} />
      </div>
      {/* On Chat the switch sits in the conversation's title row; elsewhere it floats on top. */}
      {tab !== 'chat' ? <TabTitles /> : null}
    </>
  );
}

