// The thread selection as a row sees it: whether its item is selected, whether this card carries
// the select control, and the Ctrl-click (⌘-click on macOS) that toggles it from anywhere on the card.
import { useCallback, useSyncExternalStore, type MouseEvent } from 'react';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { selectionKey } from './digest.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';

export interface ItemSelection {
  selected: boolean;
  offersControl: boolean;
  toggle(): void;
  /** For the card's click: a Ctrl or ⌘ click outside its own controls toggles the item. */
  onCardClick(event: MouseEvent<HTMLElement>): void;
}

export function useItemSelection(object: ConversationObject): ItemSelection {
  const { selection } = useSurfaceActions();
  const key = selectionKey(object);
  const selected = useSyncExternalStore(selection.subscribe, () => selection.isSelected(key));
  const offersControl = useSyncExternalStore(selection.subscribe, () => selection.offersControl(object.id));
  const toggle = useCallback(() => selection.toggle(key), [selection, key]);
  const onCardClick = useCallback(
    (event: MouseEvent<HTMLElement>) => {
      if (!(event.ctrlKey || event.metaKey) || !selection.selectable(key)) return;
      if ((event.target as Element).closest('button, a, textarea, input, select, summary')) return;
      event.preventDefault();
      selection.toggle(key);
    },
    [selection, key],
  );
  return { selected, offersControl, toggle, onCardClick };
}
