// The deck: every conversation as a card in a vertical rail, grown out of where each one stood
// (the sidebar's cards, the frame, the column's pages) as the deck's progress runs from 0 to 1.
// One frame loop places every card by transform while something moves and stops at rest.
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { sameList } from '../hooks/store-selector.tsx';
import { listedConversations } from '../model/conversations.ts';
import { cellAt, lerp, lerpRect, type FrameGeometry, type Rect, type WindowGeometry } from '../model/geometry.ts';
import { dragKind, railGeometry, reorderSlot, slotRect, tileCells, type DragKind } from '../model/deck-rail.ts';
import { isMoving, valueAt } from '../model/motion.ts';
import { listTopPad } from '../model/sidebar-layout.ts';
import { smoothToward } from '../model/tab-strip.ts';
import { ConversationActions } from '../conversation-actions/index.ts';
import { BoardRail } from '../library-plane/index.ts';
import { BoardToast } from '../toast/index.ts';
import { useBoard, useMainWindow, useNavigation } from '../navigation-context.tsx';
import { DeckCard } from './deck-card.tsx';
import './deck.css';

interface Drag {
  slot: number;
  id: string;
  pointerId: number;
  x0: number;
  y0: number;
  dx: number;
  dy: number;
  kind: DragKind | null;
}

const sameEntry = (a: { id: string; name: string }, b: { id: string; name: string }) => a.id === b.id && a.name === b.name;

export function Deck(props: { geometry: WindowGeometry; frame: FrameGeometry }) {
  const { nav, now, reducedMotion } = useMainWindow();
  const deck = useNavigation((state) => state.deck);
  const progress = useNavigation((state) => state.deckProgress);
  const position = useNavigation((state) => state.deckPosition);
  const glide = useNavigation((state) => state.deckGlide);
  const layout = useNavigation((state) => state.layout);
  const tiles = useNavigation((state) => state.tiles);
  const strip = useNavigation((state) => state.strip);
  const tab = useNavigation((state) => state.tab);
  const armedId = useNavigation((state) => state.deleteArmedId);
  const tucked = useNavigation((state) => state.sidebarTucked);
  const listScroll = useNavigation((state) => state.listScroll);
  const conversations = useBoard((state) => listedConversations(state.workspaces), (a, b) => sameList(a, b, sameEntry));
  const activeId = useBoard((state) => state.activeWorkspaceId);
  const { geometry, frame } = props;
  const { window: size, dock } = geometry;

  const besideTiles = tiles !== null;
  const rail = useMemo(() => railGeometry(geometry, layout, besideTiles), [geometry, layout, besideTiles]);
  const slots = useMemo(
    () => [...conversations.map((entry) => ({ id: entry.id as string | null, name: entry.name })), ...(layout === 'dock' && !besideTiles ? [{ id: null, name: 'New conversation' }] : [])],
    [conversations, layout, besideTiles],
  );
  const activeSlot = Math.max(0, conversations.findIndex((entry) => entry.id === activeId));
  const currentSlot = Math.min(Math.max(0, Math.round(position)), Math.max(0, slots.length - 1));

  /** Where each card stood before the deck opened. */
  const fromRect = useCallback(
    (slot: number, to: Rect): { rect: Rect; radius: number } => {
      if (besideTiles || slots[slot]?.id === null) return { rect: to, radius: rail.card.radius };
      if (layout === 'column') {
        const offset = (slot - activeSlot) * geometry.column.pageHeight;
        return { rect: { x: 0, y: offset, width: size.width, height: size.height }, radius: 0 };
      }
      if (slot === activeSlot) return { rect: frame, radius: frame.radius };
      if (tucked) {
        const width = rail.card.width * dock.collapsedScale;
        const y = 10 + listTopPad(dock.card.width) + slot * dock.card.stride - listScroll;
        return { rect: { x: dock.collapsedCentreX - width / 2, y, width, height: width / 1.5 }, radius: rail.card.radius * dock.collapsedScale };
      }
      const y = 10 + listTopPad(dock.card.width) + slot * dock.card.stride - listScroll;
      return { rect: { x: dock.panelLeft + 10, y, width: dock.card.width, height: dock.card.height }, radius: dock.card.radius };
    },
    [besideTiles, slots, layout, activeSlot, geometry.column.pageHeight, size, frame, tucked, rail.card, dock, listScroll],
  );

  const cards = useRef(new Map<number, HTMLElement>());
  const register = useCallback((slot: number, element: HTMLElement | null) => {
    if (element) cards.current.set(slot, element);
    else cards.current.delete(slot);
  }, []);
  const backdrop = useRef<HTMLDivElement>(null);
  const stripElement = useRef<HTMLDivElement>(null);
  const shown = useRef(position);
  const lastFrame = useRef(0);
  const drag = useRef<Drag | null>(null);
  const [hoverCell, setHoverCell] = useState<number | null>(null);
  const [splitting, setSplitting] = useState(false);
  const frameHandle = useRef(0);

  const place = useCallback(() => {
    const t = now();
    const dt = lastFrame.current === 0 ? 1 / 60 : Math.min(0.05, (t - lastFrame.current) / 1000);
    lastFrame.current = t;
    const p = valueAt(progress, t);
    if (!glide || reducedMotion()) shown.current = position;
    else {
      shown.current = smoothToward(shown.current, position, dt);
      if (Math.abs(shown.current - position) < 0.001) shown.current = position;
    }
    const held = drag.current;
    for (const [slot, element] of cards.current) {
      const to = slotRect(rail, slot, shown.current);
      const from = fromRect(slot, to);
      const rect = lerpRect(from.rect, to, p);
      let radius = lerp(from.radius, rail.card.radius, p);
      if (held && held.slot === slot && held.kind) {
        rect.x += held.kind === 'split' ? held.dx : 0;
        rect.y += held.dy;
      }
      if (slot === activeSlot && layout === 'dock' && !besideTiles) {
        // The active card changes shape on its way from the frame, so it is sized, not scaled.
        element.style.width = `${rect.width}px`;
        element.style.height = `${rect.height}px`;
        element.style.transform = `translate(${rect.x}px, ${rect.y}px)`;
      } else {
        const scale = rect.width / rail.card.width;
        element.style.width = `${rail.card.width}px`;
        element.style.height = `${rail.card.height}px`;
        element.style.transform = `translate(${rect.x}px, ${rect.y}px) scale(${scale})`;
        radius /= scale;
      }
      element.style.borderRadius = `${radius}px`;
      element.style.opacity = slots[slot]?.id === null || besideTiles ? String(p) : '1';
    }
    if (backdrop.current) backdrop.current.style.opacity = String(p);
    if (stripElement.current) stripElement.current.style.transform = `translateX(${-valueAt(strip, t) * size.width}px)`;
    return isMoving(progress, t) || isMoving(strip, t) || shown.current !== position || drag.current?.kind != null;
  }, [now, progress, glide, reducedMotion, position, rail, fromRect, activeSlot, layout, besideTiles, slots, strip, size.width]);

  const schedule = useCallback(() => {
    if (frameHandle.current !== 0) return;
    frameHandle.current = requestAnimationFrame(function tick() {
      frameHandle.current = 0;
      if (place()) frameHandle.current = requestAnimationFrame(tick);
    });
  }, [place]);

  useEffect(() => {
    lastFrame.current = 0;
    if (place()) schedule();
    return () => {
      cancelAnimationFrame(frameHandle.current);
      frameHandle.current = 0;
    };
  }, [place, schedule]);

  const cells = useMemo(() => {
    if (!splitting) return [];
    return tileCells(size, tiles ? Math.min(4, tiles.length + 1) : 2, besideTiles);
  }, [splitting, size, tiles, besideTiles]);

  const onPointerDown = useCallback(
    (slot: number, event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0 || nav.getSnapshot().deck !== 'open') return;
      const entry = slots[slot];
      if (!entry) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      drag.current = { slot, id: entry.id ?? '', pointerId: event.pointerId, x0: event.clientX, y0: event.clientY, dx: 0, dy: 0, kind: null };
    },
    [nav, slots],
  );

  useEffect(() => {
    const onMove = (event: PointerEvent) => {
      const held = drag.current;
      if (!held || event.pointerId !== held.pointerId) return;
      held.dx = event.clientX - held.x0;
      held.dy = event.clientY - held.y0;
      if (!held.kind && held.id !== '') {
        held.kind = dragKind(held.dx, held.dy, tiles !== null);
        if (held.kind === 'split') setSplitting(true);
      }
      if (held.kind === 'split') setHoverCell(cellAt(tileCells(size, tiles ? Math.min(4, tiles.length + 1) : 2, besideTiles), event.clientX, event.clientY));
      if (held.kind) schedule();
    };
    const onUp = (event: PointerEvent) => {
      const held = drag.current;
      if (!held || event.pointerId !== held.pointerId) return;
      drag.current = null;
      setSplitting(false);
      setHoverCell(null);
      if (held.kind === 'reorder') {
        nav.reorderFromDeck(held.id, reorderSlot(held.slot, held.dy, 1, rail.card.stride, slots.length));
      } else if (held.kind === 'split') {
        const cell = cellAt(tileCells(size, tiles ? Math.min(4, tiles.length + 1) : 2, besideTiles), event.clientX, event.clientY);
        if (cell !== null) nav.dropOnTileCell(held.id, cell);
      } else if (event.type === 'pointerup') {
        nav.activateDeckSlot(held.slot);
      }
      schedule();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onUp);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
    };
  }, [nav, rail.card.stride, slots.length, tiles, size, besideTiles, schedule]);

  const onWheel = (event: React.WheelEvent) => {
    if (Math.abs(event.deltaX) > Math.abs(event.deltaY)) return;
    const pixels = event.deltaMode === 1 ? event.deltaY * 16 : event.deltaMode === 2 ? event.deltaY * size.height : event.deltaY;
    nav.scrollDeck(pixels / rail.card.stride);
  };

  if (deck === 'closed') return null;
  const current = slots[currentSlot];
  return (
    <div className="deck" data-phase={deck} data-beside-tiles={besideTiles || undefined} onWheel={onWheel}>
      <div ref={backdrop} className="deck__backdrop" style={besideTiles ? { width: rail.x * 2 + rail.card.width } : undefined} />
      <div ref={stripElement} className="deck__strip">
        <div className="deck__pane" data-pane="chat" inert={tab === 'library' || undefined}>
          <ul className="deck__rail" role="listbox" aria-label="All conversations">
            {slots.map((entry, slot) => (
              <DeckCard
                key={entry.id ?? 'new'}
                slot={slot}
                id={entry.id}
                name={entry.name}
                width={rail.card.width}
                height={rail.card.height}
                current={slot === currentSlot}
                active={entry.id === activeId}
                armed={entry.id !== null && entry.id === armedId}
                register={register}
                onPointerDown={onPointerDown}
              />
            ))}
          </ul>
        </div>
        {!besideTiles ? (
          <div className="deck__pane" data-pane="library" style={{ left: size.width }} inert={tab !== 'library' || undefined}>
            <BoardRail card={rail.card} viewportHeight={size.height} />
          </div>
        ) : null}
      </div>
      {tab === 'chat' && deck === 'open' && current?.id ? (
        <ConversationActions conversationId={current.id} centreX={besideTiles ? rail.x + rail.card.width / 2 : size.width / 2} />
      ) : null}
      {cells.length > 0 ? (
        <div className="deck__cells" aria-hidden="true">
          {cells.map((cell, i) => (
            <span key={i} className="deck__cell" data-hover={hoverCell === i || undefined} style={{ left: cell.x, top: cell.y, width: cell.width, height: cell.height }} />
          ))}
        </div>
      ) : null}
      <BoardToast placement="window" />
    </div>
  );
}
