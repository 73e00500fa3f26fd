// The focus view: one thread item enlarged over the dimmed thread. Pressing the enlarged item, the
// backdrop or "Close spatial focus" is the second press that closes it.
import type { MediaRef } from '../../../model/media.ts';
import type { EvidenceSource } from '../../../model/workspace.ts';
import { mentionDisplay } from '../../../privacy/participants.ts';
import { CloseIcon, FileIcon } from '../icons/index.ts';
import { MarkdownSurface } from '../markdown/index.ts';
import { cardLabel, cardPlainText, textForm } from '../model/card-text.ts';
import type { SpatialFocusState } from '../model/spatial-focus.ts';
import type { PlacedObject } from '../model/thread-layout.ts';
import { keepTabInside } from '../../controls/modal/modal.browser.ts';
import { EvidenceBoxes } from '../evidence-boxes/index.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';
import '../../tokens.css';
import './spatial-focus.css';

export const CLOSE_FOCUS_LABEL = 'Close spatial focus';

function FocusedMedia({ media, source }: { media: MediaRef; source: EvidenceSource | undefined }) {
  if (media.type === 'image' && media.url !== '') {
    return (
      <figure className="spatial-focus__media">
        <span className="spatial-focus__picture">
          <img src={media.url} alt={media.name} decoding="async" draggable={false} />
          <EvidenceBoxes source={source} />
        </span>
        <figcaption>
          <span className="spatial-focus__name">{media.name}</span>
          {media.detail ? <span className="spatial-focus__detail">{media.detail}</span> : null}
        </figcaption>
      </figure>
    );
  }
  return (
    <div className="spatial-focus__file">
      <span className="spatial-focus__file-icon" aria-hidden="true"><FileIcon /></span>
      <span className="spatial-focus__name">{media.name}</span>
      {media.detail ? <span className="spatial-focus__detail">{media.detail}</span> : null}
    </div>
  );
}

function FocusedText({ placed }: { placed: PlacedObject }) {
  const actions = useSurfaceActions();
  const form = textForm(placed.object, placed.side);
  if (form.kind === 'markdown') return <MarkdownSurface source={form.source} streaming={false} mine={placed.side === 'you'} idPrefix={`focus-${placed.object.id}`} />;
  const text = cardPlainText(placed.object, placed.side, (id) => mentionDisplay(id, actions.participants()).text);
  return <p className="spatial-focus__plain">{text || placed.object.name}</p>;
}

export interface SpatialFocusProps {
  state: SpatialFocusState;
  /** The target as the thread placed it; null once it has vanished. */
  placed: PlacedObject | null;
  onPressItem(): void;
  onClose(): void;
}

export function SpatialFocus({ state, placed, onPressItem, onClose }: SpatialFocusProps) {
  if (state.phase === 'closed') return null;
  const media = placed?.object.blocks?.find((block) => block.type === 'media');
  const label = placed ? cardLabel(placed.object, placed.side) : 'Conversation item';
  return (
    <div
      className="spatial-focus"
      data-phase={state.phase}
      role="dialog"
      aria-modal="true"
      aria-label={label}
      onKeyDown={(event) => void keepTabInside(event.nativeEvent, event.currentTarget)}
    >
      <div className="spatial-focus__backdrop" onClick={onClose} aria-hidden="true" />
      <div className="spatial-focus__stage">
        <button type="button" className="spatial-focus__close" aria-label={CLOSE_FOCUS_LABEL} title={CLOSE_FOCUS_LABEL} onClick={onClose}>
          <CloseIcon />
        </button>
        {placed ? (
          <article
            className="spatial-focus__item"
            data-focus-target={placed.object.id}
            data-side={placed.side}
            data-kind={media?.type === 'media' ? 'media' : 'text'}
            aria-label={label}
            tabIndex={-1}
            onClick={(event) => {
              // A link or a button inside the item keeps its own meaning.
              if ((event.target as HTMLElement).closest('a, button')) return;
              onPressItem();
            }}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' || event.target !== event.currentTarget) return;
              event.preventDefault();
              onPressItem();
            }}
          >
            {media?.type === 'media' ? <FocusedMedia media={media.media} source={placed.object.evidenceSource} /> : <FocusedText placed={placed} />}
          </article>
        ) : null}
        {state.message ? (
          <p className="spatial-focus__message" role="alert">
            {state.message}
          </p>
        ) : null}
      </div>
    </div>
  );
}
