// Media: the conversation's pictures and files fanned out like a hand of cards; pressed, the fan
// opens over the whole sheet as a grid of everything sent, and folds back on Escape or a press
// anywhere else.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { MediaRef } from '../../../model/media.ts';
import { LabelText } from '../../controls/label-text/index.ts';
import { expansionSeconds, FAN_LIMIT, fanPose, THUMB_SIZE } from '../model/media-motion.ts';
import { chartTexts } from '../model/texts.ts';
import { prefersReducedMotion } from '../../conversation/platform/motion.browser.ts';

export type MediaState = { phase: 'folded' | 'unfolding' | 'unfolded' | 'folding' };

const ENTRY_MS = 460;

function Thumb({ media }: { media: MediaRef }) {
  const picture = (media.type === 'image' || media.type === 'video') && (media.previewUrl ?? media.url) !== '';
  return picture ? (
    <img className="media-thumb__image" src={media.previewUrl ?? media.url} alt={media.name} loading="lazy" decoding="async" draggable={false} />
  ) : (
    <span className="media-thumb__file">
      <LabelText className="media-thumb__kind">{media.type}</LabelText>
      <span className="media-thumb__name">{media.name}</span>
    </span>
  );
}

export function MediaTile({ media, onExpand }: { media: readonly MediaRef[]; onExpand(): void }) {
  const [hovered, setHovered] = useState(false);
  const [spread, setSpread] = useState(prefersReducedMotion);
  const [ready, setReady] = useState(prefersReducedMotion);
  useEffect(() => {
    if (ready) return;
    const frame = requestAnimationFrame(() => setSpread(true));
    const timer = setTimeout(() => setReady(true), ENTRY_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [ready]);
  const fan = media.slice(0, FAN_LIMIT);
  return (
    <div className="media-tile">
      <div className="place-tile__top">
        <LabelText className="chart-tile__eyebrow">{chartTexts.media}</LabelText>
        <span className="chart-count">{media.length}</span>
      </div>
      {media.length === 0 ? (
        <span className="chart-tile__line chart-tile__empty">{chartTexts.noMedia}</span>
      ) : (
        <button
          type="button"
          className="media-tile__fan"
          aria-expanded="false"
          aria-label={`${chartTexts.media} ${media.length}`}
          onPointerEnter={() => setHovered(true)}
          onPointerLeave={() => setHovered(false)}
          onFocus={() => setHovered(true)}
          onBlur={() => setHovered(false)}
          onClick={() => ready && onExpand()}
        >
          {fan.map((entry, i) => {
            const pose = spread ? fanPose(i, hovered) : { x: 0, y: i * 3, rotate: 0, scale: 1 - i * 0.03 };
            return (
              <span
                key={entry.id}
                className="media-thumb"
                style={{
                  width: THUMB_SIZE,
                  height: THUMB_SIZE,
                  zIndex: FAN_LIMIT - i,
                  transform: `translate(${pose.x}px, ${pose.y}px) rotate(${pose.rotate}deg) scale(${pose.scale})`,
                }}
              >
                <Thumb media={entry} />
              </span>
            );
          })}
        </button>
      )}
    </div>
  );
}

/** The expanded grid over the sheet; it grows out of the media tile and shrinks back into it. */
export function MediaExpanded(props: { media: readonly MediaRef[]; state: MediaState; onState(state: MediaState): void }) {
  const layer = useRef<HTMLDivElement>(null);
  const progress = useRef(0);
  const { phase } = props.state;
  const { onState } = props;

  useLayoutEffect(() => {
    const element = layer.current;
    if (!element || (phase !== 'unfolding' && phase !== 'folding')) return;
    const unfolding = phase === 'unfolding';
    const tile = element.parentElement?.querySelector<HTMLElement>('[data-tile="media"]')?.getBoundingClientRect();
    const own = element.getBoundingClientRect();
    const from = progress.current;
    const to = unfolding ? 1 : 0;
    const seconds = prefersReducedMotion() ? 0 : expansionSeconds(unfolding ? 'expand' : 'collapse', Math.abs(to - from));
    const apply = (p: number) => {
      progress.current = p;
      if (tile && own.width > 0 && own.height > 0) {
        const q = 1 - p;
        const sx = 1 + q * (tile.width / own.width - 1);
        const sy = 1 + q * (tile.height / own.height - 1);
        element.style.transform = `translate(${q * (tile.left - own.left)}px, ${q * (tile.top - own.top)}px) scale(${sx}, ${sy})`;
      }
      element.style.opacity = String(Math.min(1, p * 1.6));
      element.style.setProperty('--media-content', String(Math.max(0, p * 2 - 1)));
    };
    if (seconds === 0) {
      apply(to);
      onState({ phase: unfolding ? 'unfolded' : 'folded' });
      return;
    }
    const start = performance.now();
    let frame = requestAnimationFrame(function step(now) {
      const t = Math.min(1, (now - start) / (seconds * 1000));
      apply(from + (to - from) * t);
      if (t < 1) frame = requestAnimationFrame(step);
      else onState({ phase: unfolding ? 'unfolded' : 'folded' });
    });
    return () => cancelAnimationFrame(frame);
  }, [phase, onState]);

  // The grid takes the focus while it is open; the sheet puts it back on the fan afterwards.
  useLayoutEffect(() => layer.current?.focus({ preventScroll: true }), []);

  const fold = () => phase !== 'folding' && onState({ phase: 'folding' });
  return (
    <div
      ref={layer}
      className="media-expanded"
      role="region"
      tabIndex={-1}
      aria-label={`${chartTexts.media} ${props.media.length}`}
      data-phase={phase}
      onPointerDown={(event) => {
        if (!(event.target instanceof Element) || !event.target.closest('.media-expanded__item')) fold();
      }}
    >
      <div className="media-expanded__head">
        <LabelText className="chart-tile__eyebrow">{chartTexts.media}</LabelText>
        <span className="chart-count">{props.media.length}</span>
      </div>
      <ul className="media-expanded__grid">
        {props.media.map((entry) => (
          <li key={entry.id} className="media-expanded__item">
            <span className="media-thumb media-thumb--grid">
              <Thumb media={entry} />
            </span>
            <span className="media-expanded__name">{entry.name}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
