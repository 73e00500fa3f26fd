// The media reel: the conversation's media in a vertical strip with the chosen one in the middle,
// moved by drags, the wheel, the arrow keys and its own buttons. It reads the reel's position on
// every frame itself, so the rest of the surface redraws only when the phase or the subject changes.
import { useEffect, useRef, useState, useSyncExternalStore, type CSSProperties } from 'react';
import type { MediaRef } from '../../../model/media.ts';
import { ChevronDownIcon, ChevronUpIcon, CloseIcon, FileIcon } from '../icons/index.ts';
import { nearestSlot, reelPositionText, type MediaReelModel } from '../model/media-reel.ts';
import '../../tokens.css';
import { keepTabInside } from '../../controls/modal/modal.browser.ts';
import './media-reel.css';

export const REEL_NAVIGATION = 'Media focus navigation';
export const REEL_PREVIOUS = 'Previous media';
export const REEL_NEXT = 'Next media';
export const REEL_CLOSE = 'Close media focus';
export const REEL_LABEL = 'Media focus';
const LINE_PX = 16;

/** One slot's height for a strip of the given height: the middle media with a glimpse of its neighbours. */
export const slotHeight = (viewport: number): number => Math.max(180, Math.round(viewport * 0.66));

export interface MediaReelProps {
  model: MediaReelModel;
  media: ReadonlyMap<string, MediaRef>;
}

function ReelMedia({ media }: { media: MediaRef }) {
  if (media.type === 'image' && media.url !== '') return <img src={media.url} alt={media.name} draggable={false} decoding="async" />;
  return (
    <span className="media-reel__file">
      <span className="media-reel__file-icon" aria-hidden="true"><FileIcon /></span>
      <span>{media.name}</span>
    </span>
  );
}

export function MediaReel({ model, media }: MediaReelProps) {
  const state = useSyncExternalStore(model.subscribe, model.getSnapshot);
  const viewport = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(600);
  const slot = slotHeight(height);
  const slotRef = useRef(slot);
  slotRef.current = slot;
  const scrubbed = useRef(false);

  useEffect(() => {
    const element = viewport.current;
    if (!element) return;
    setHeight(element.clientHeight);
    const observer = new ResizeObserver(() => setHeight(element.clientHeight));
    observer.observe(element);
    element.focus({ preventScroll: true });
    // The wheel is the reel's: it must not scroll the thread behind it, so it cannot be passive.
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const unit = event.deltaMode === 1 ? LINE_PX : event.deltaMode === 2 ? element.clientHeight : 1;
      model.wheel(event.deltaY * unit, slotRef.current);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      observer.disconnect();
      element.removeEventListener('wheel', onWheel);
    };
  }, [model]);

  if (state.phase === 'closed') return null;
  const current = nearestSlot(state.position, state.ids.length);
  const subject = media.get(state.ids[current] ?? '');
  const live = state.phase === 'entering' || state.phase === 'engaged';

  return (
    <div
      className="media-reel"
      data-phase={state.phase}
      role="dialog"
      aria-modal="true"
      aria-label={REEL_LABEL}
      onKeyDown={(event) => void keepTabInside(event.nativeEvent, event.currentTarget)}
    >
      <div className="media-reel__backdrop" aria-hidden="true" />
      <div
        ref={viewport}
        className="media-reel__viewport"
        tabIndex={-1}
        aria-label={subject ? `${subject.name}, ${reelPositionText(state)}` : REEL_LABEL}
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          scrubbed.current = false;
          event.currentTarget.setPointerCapture(event.pointerId);
          model.pointerDown(event.clientY, slot);
        }}
        onPointerMove={(event) => model.pointerMove(event.clientY)}
        onPointerUp={() => {
          scrubbed.current = model.pointerUp();
        }}
        onPointerCancel={() => void model.pointerUp()}
      >
        <ol className="media-reel__strip">
          {state.ids.map((id, index) => {
            const ref = media.get(id);
            if (!ref) return null;
            const offset = index - state.position;
            const distance = Math.min(1.6, Math.abs(offset));
            const style = {
              transform: `translate(-50%, -50%) translateY(${offset * slot}px) scale(${1 - distance * 0.1})`,
              opacity: Math.max(0, 1 - distance * 0.68),
              height: `${slot - 36}px`,
              '--reel-media': `${slot - 36}px`,
            } as CSSProperties;
            return (
              <li
                key={id}
                className="media-reel__slot"
                data-media-id={id}
                aria-current={index === current ? 'true' : undefined}
                hidden={Math.abs(offset) > 2.5}
                style={style}
                onClick={() => {
                  if (scrubbed.current || index === current) return;
                  model.goTo(index);
                }}
              >
                <ReelMedia media={ref} />
              </li>
            );
          })}
        </ol>
      </div>
      {subject ? (
        <p className="media-reel__caption" key={subject.id}>
          <span className="media-reel__name">{subject.name}</span>
          {subject.detail ? <span className="media-reel__detail">{subject.detail}</span> : null}
        </p>
      ) : null}
      {state.message ? (
        <p className="media-reel__message" role="alert">
          {state.message}
        </p>
      ) : null}
      <div className="media-reel__nav" role="group" aria-label={REEL_NAVIGATION}>
        <button type="button" className="media-reel__button" aria-label={REEL_CLOSE} title={REEL_CLOSE} onClick={() => model.close()}>
          <CloseIcon />
        </button>
        <span className="media-reel__rule" aria-hidden="true" />
        <button type="button" className="media-reel__button" aria-label={REEL_PREVIOUS} title={REEL_PREVIOUS} disabled={!live || current === 0} onClick={() => model.step(-1)}>
          <ChevronUpIcon />
        </button>
        <span className="media-reel__position" aria-live="polite">
          {state.ids.length > 0 ? reelPositionText(state) : '0 / 0'}
        </span>
        <button
          type="button"
          className="media-reel__button"
          aria-label={REEL_NEXT}
          title={REEL_NEXT}
          disabled={!live || current >= state.ids.length - 1}
          onClick={() => model.step(1)}
        >
          <ChevronDownIcon />
        </button>
      </div>
    </div>
  );
}
