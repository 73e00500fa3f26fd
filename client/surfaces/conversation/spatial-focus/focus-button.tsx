// The press that opens a card in spatial focus, beside the card's other actions.
import { ExpandIcon } from '../icons/index.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';

export const OPEN_FOCUS_LABEL = 'Open in spatial focus';

export function FocusButton({ objectId, className = 'card-action' }: { objectId: string; className?: string }) {
  const actions = useSurfaceActions();
  return (
    <button type="button" className={className} aria-label={OPEN_FOCUS_LABEL} title="Focus" onClick={() => actions.toggleFocus(objectId)}>
      <ExpandIcon />
    </button>
  );
}
