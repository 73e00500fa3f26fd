// One conversation in the sidebar list: its name and a miniature of its last turns. It re-renders
// when its own name, bars or state change, never for another conversation's turns.
import { memo } from 'react';
import type { VerevuruzItem } from '../../../model/workspace.ts';
import { itemsByWorkspace, miniatureTurns } from '../model/conversations.ts';
import { miniatureBars, sameBars, type MiniatureBar } from '../model/miniature.ts';
import { useBoard } from '../navigation-context.tsx';

const CARD_PAD = 12;

// Every card asks the same question of the same item list; one grouping serves them all.
const grouped = new WeakMap<readonly VerevuruzItem[], Map<string, VerevuruzItem[]>>();
function itemsOf(items: readonly VerevuruzItem[], id: string): readonly VerevuruzItem[] {
  let byWorkspace = grouped.get(items);
  if (!byWorkspace) {
    byWorkspace = itemsByWorkspace(items);
    grouped.set(items, byWorkspace);
  }
  return byWorkspace.get(id) ?? [];
}

export function useMiniature(id: string, height: number, innerWidth: number): MiniatureBar[] {
  return useBoard((state) => miniatureBars(miniatureTurns(itemsOf(state.items, id)), height, innerWidth), sameBars);
}

export function Miniature(props: { bars: readonly MiniatureBar[]; height: number; inner: number }) {
  return (
    <span className="miniature" aria-hidden="true" style={{ height: props.height * 0.62, width: props.inner }}>
      {props.bars.map((bar, i) => (
        <span
          key={i}
          className="miniature__bar"
          data-side={bar.side}
          data-media={bar.media || undefined}
          style={{ transform: `translate(${bar.x}px, ${bar.y}px)`, width: bar.width, height: bar.height }}
        />
      ))}
    </span>
  );
}

export interface ConversationCardProps {
  id: string;
  name: string;
  temporary: boolean;
  active: boolean;
  arriving: boolean;
  width: number;
  height: number;
  radius: number;
  gap: number;
  onSelect(id: string): void;
}

export const ConversationCard = memo(function ConversationCard(props: ConversationCardProps) {
  const inner = props.width - 2 * CARD_PAD;
  const bars = useMiniature(props.id, props.height, inner);
  return (
    <li className="conversation-card-slot" data-edge-fade="" style={{ height: props.height, marginBottom: props.gap }}>
      <button
        type="button"
        className="list-card conversation-card"
        data-conversation-id={props.id}
        data-active={props.active || undefined}
        data-arriving={props.arriving || undefined}
        data-temporary={props.temporary || undefined}
        aria-current={props.active ? 'true' : undefined}
        style={{ width: props.width, height: props.height, borderRadius: props.radius }}
        onClick={() => props.onSelect(props.id)}
      >
        <span className="conversation-card__name">{props.name}</span>
        {props.temporary ? <span className="conversation-card__tag">Not saved</span> : null}
        <Miniature bars={bars} height={props.height} inner={inner} />
      </button>
    </li>
  );
});
