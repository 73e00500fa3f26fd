// A media card's two presses: the picture itself opens the reel of the conversation's media; the
// corner button opens it alone in spatial focus.
import { FocusButton } from '../spatial-focus/focus-button.tsx';
import { useSurfaceActions } from '../surface/surface-context.tsx';
import '../../tokens.css';
import './media-card-controls.css';

export const openReelLabel = (name: string): string => `Open ${name} in media focus`;

export function MediaCardControls({ objectId, name }: { objectId: string; name: string }) {
  const actions = useSurfaceActions();
  return (
    <>
      <button type="button" className="media-card-open" aria-label={openReelLabel(name)} onClick={() => actions.openReel(objectId)} />
      <span className="media-card-focus">
        <FocusButton objectId={objectId} className="media-card-focus__button" />
      </span>
    </>
  );
}
