// A card of the deck's rail, drawn at the rail card's size and placed by a transform that the
// deck writes each frame: its content never re-renders while the deck moves.
import { memo, type PointerEvent as ReactPointerEvent } from 'react';
import { Miniature, useMiniature } from '../conversation-list/index.ts';
import { Plus } from '../icons.tsx';

const PAD = 22;

export interface DeckCardProps {
  slot: number;
  id: string | null;
  name: string;
  width: number;
  height: number;
  current: boolean;
  active: boolean;
  armed: boolean;
  register(slot: number, element: HTMLElement | null): void;
  onPointerDown(slot: number, event: ReactPointerEvent<HTMLElement>): void;
}

function ConversationFace(props: { id: string; name: string; width: number; height: number }) {
  const inner = props.width - 2 * PAD;
  const bars = useMiniature(props.id, props.height, inner);
  return (
    <>
      <span className="deck-card__name">{props.name}</span>
      <span className="deck-card__miniature">
        <Miniature bars={bars} height={props.height} inner={inner} />
      </span>
    </>
  );
}

export const DeckCard = memo(function DeckCard(props: DeckCardProps) {
  const isNew = props.id === null;
  return (
    <li
      ref={(element) => props.register(props.slot, element)}
      className="deck-card"
      data-kind={isNew ? 'new' : 'conversation'}
      data-current={props.current || undefined}
      data-active={props.active || undefined}
      data-armed={props.armed || undefined}
      role="option"
      aria-selected={props.current}
      aria-label={isNew ? 'New conversation' : props.name}
      style={{ width: props.width, height: props.height, '--deck-name-size': `${Math.max(14, Math.min(24, Math.round(props.width * 0.058)))}px` } as React.CSSProperties}
      onPointerDown={(event) => props.onPointerDown(props.slot, event)}
    >
      <span className="deck-card__surface">
        {isNew ? (
          <span className="deck-card__new">
            <Plus />
            New conversation
          </span>
        ) : (
          <ConversationFace id={props.id as string} name={props.name} width={props.width} height={props.height} />
        )}
      </span>
    </li>
  );
});
