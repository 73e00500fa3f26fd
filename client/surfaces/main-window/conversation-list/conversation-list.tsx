// The Chat tab's list: the temporary conversation first, then the others in workspace order.
// Cards passing under the header or through the bottom 32 px blur and fade.
import { useCallback, useEffect, useRef } from 'react';
import { listedConversations, type ListedConversation } from '../model/conversations.ts';
import { atListEdge, foldedHeaderGrid, headerGrid, listTopPad } from '../model/sidebar-layout.ts';
import type { DockGeometry } from '../model/geometry.ts';
import { sameList } from '../hooks/store-selector.tsx';
import { useBoard, useMainWindow, useNavigation } from '../navigation-context.tsx';
import { ConversationCard } from './conversation-card.tsx';
import { useListScroll } from './list-scroll.tsx';
import './conversation-list.css';

const sameConversation = (a: ListedConversation, b: ListedConversation) => a.id === b.id && a.name === b.name;

export function ConversationList(props: { dock: DockGeometry }) {
  const { nav } = useMainWindow();
  const conversations = useBoard((state) => listedConversations(state.workspaces), (a, b) => sameList(a, b, sameConversation));
  const activeId = useBoard((state) => state.activeWorkspaceId);
  const arriving = useNavigation((state) => state.arrivingConversationId);
  const folded = useNavigation((state) => state.headerFolded);
  const scroller = useRef<HTMLUListElement>(null);
  const { card } = props.dock;
  useListScroll(scroller);
  useEdgeFade(scroller, folded ? foldedHeaderGrid(card.width).height + 10 : headerGrid(card.width).height + 10, conversations.length);
  const select = useCallback((id: string) => void nav.selectConversation(id), [nav]);
  return (
    <ul ref={scroller} className="conversation-list" aria-label="Conversations" style={{ paddingTop: listTopPad(card.width) }}>
      {conversations.map((conversation) => (
        <ConversationCard
          key={conversation.id}
          id={conversation.id}
          name={conversation.name}
          temporary={conversation.temporary}
          active={conversation.id === activeId}
          arriving={conversation.id === arriving}
          width={card.width}
          height={card.height}
          radius={card.radius}
          gap={card.stride - card.height}
          onSelect={select}
        />
      ))}
    </ul>
  );
}

/** Marks the cards not wholly inside the band between the header and the last 32 px. */
export function useEdgeFade(scroller: React.RefObject<HTMLElement | null>, headerHeight: number, count: number): void {
  useEffect(() => {
    const root = scroller.current;
    if (!root) return;
    let frame = 0;
    const mark = () => {
      frame = 0;
      const box = root.getBoundingClientRect();
      for (const card of root.querySelectorAll<HTMLElement>('[data-edge-fade]')) {
        const rect = card.getBoundingClientRect();
        const edge = atListEdge(rect.top - box.top, rect.bottom - box.top, headerHeight, box.height);
        if (card.dataset.edge !== String(edge)) card.dataset.edge = String(edge);
      }
    };
    const soon = () => {
      if (frame === 0) frame = requestAnimationFrame(mark);
    };
    mark();
    root.addEventListener('scroll', soon, { passive: true });
    window.addEventListener('resize', soon);
    return () => {
      cancelAnimationFrame(frame);
      root.removeEventListener('scroll', soon);
      window.removeEventListener('resize', soon);
    };
  }, [scroller, headerHeight, count]);
}
