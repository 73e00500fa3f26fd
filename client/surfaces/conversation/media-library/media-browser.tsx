// The media browser above the composer: what the conversation already holds, in a strip of two
// rows that scrolls sideways, with a last slot that opens the whole library. The focus follows the
// selection; the strip keeps it in view, and a vertical wheel scrolls it sideways.
import { useEffect, useLayoutEffect, useRef, type CSSProperties } from 'react';
import type { LibraryEntry } from '../../../boards/media-library/catalog.ts';
import type { MediaRef } from '../../../model/media.ts';
import { Icon } from '../icons/index.ts';
import { prefersReducedMotion } from '../platform/motion.browser.ts';
import type { LibraryMenuState } from './library-menu.ts';
import './media-browser.css';

export const MEDIA_BROWSER = 'Media browser';
export const CLOSE_MEDIA_BROWSER = 'Close media browser';
export const MORE = 'More';
export const OPEN_LIBRARY = 'Open library';
export const OPEN_FULL_LIBRARY = 'Open the full library';
const LINE_PX = 16;
const EDGE_PX = 16;
const TILE_WIDTH = 202;
const TILE_GAP = 10;
/** The strip's side padding and the panel's border, both sides. */
const PANEL_CHROME = 2 * 16 + 2;

/** The panel is as wide as its columns of tiles, up to what it is given. */
export function panelWidth(slots: number, maxWidth: number): number {
  const columns = Math.max(1, Math.ceil(slots / 2));
  return Math.min(maxWidth, columns * TILE_WIDTH + (columns - 1) * TILE_GAP + PANEL_CHROME);
}

export interface MediaBrowserProps {
  state: LibraryMenuState;
  entries: readonly LibraryEntry[];
  /** Where the panel stands in the surface: centred above the composer, at most the lane's width. */
  place: { centre: number; maxWidth: number; bottom: number };
  onKey(event: React.KeyboardEvent): void;
  onChoose(slot: number): void;
  onSelect(slot: number): void;
  onClose(): void;
}

function badgeOf(media: MediaRef): string {
  if (typeof media.kind === 'string' && media.kind !== '') return media.kind;
  return media.type === 'link' ? 'LINK' : media.type === 'video' ? 'VIDEO' : 'FILE';
}

function TileFace({ entry }: { entry: LibraryEntry }) {
  const { media } = entry;
  const picture = media.type === 'image' ? (media.previewUrl ?? media.url) : '';
  const mark = entry.inDraft ? 'In draft' : entry.inChat ? 'In chat' : null;
  return (
    <>
      {picture !== '' ? (
        <img className="library-tile__picture" src={picture} alt="" draggable={false} decoding="async" loading="lazy" />
      ) : (
        <span className="library-tile__badge" aria-hidden="true">
          {badgeOf(media)}
        </span>
      )}
      <span className="library-tile__text" aria-hidden="true">
        <span className="library-tile__name">{media.name}</span>
        {picture === '' ? <span className="library-tile__detail">{media.detail}</span> : null}
      </span>
      {mark ? (
        <span className="library-tile__mark" aria-hidden="true">
          {mark}
        </span>
      ) : null}
    </>
  );
}

export function MediaBrowser({ state, entries, place, onKey, onChoose, onSelect, onClose }: MediaBrowserProps) {
  const strip = useRef<HTMLDivElement>(null);
  const slots = entries.length + 1;
  const selected = Math.min(state.selected, slots - 1);

  // The wheel is the strip's: a vertical turn scrolls it sideways and never the thread behind it.
  useEffect(() => {
    const element = strip.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const unit = event.deltaMode === 1 ? LINE_PX : event.deltaMode === 2 ? element.clientWidth : 1;
      const delta = Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
      element.scrollLeft += delta * unit;
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, []);

  // The focus follows the selection, and the strip scrolls just enough to show it whole.
  useLayoutEffect(() => {
    const element = strip.current;
    const tile = element?.querySelectorAll<HTMLElement>('[role="option"]')[selected];
    if (!element || !tile) return;
    if (state.phase !== 'committing' && document.activeElement !== tile) tile.focus({ preventScroll: true });
    const left = tile.offsetLeft - EDGE_PX;
    const right = tile.offsetLeft + tile.offsetWidth + EDGE_PX - element.clientWidth;
    const target = element.scrollLeft > left ? left : element.scrollLeft < right ? right : null;
    if (target !== null) element.scrollTo({ left: target, behavior: prefersReducedMotion() ? 'auto' : 'smooth' });
  }, [selected, state.phase]);

  const width = panelWidth(slots, place.maxWidth);
  const style = { left: `${place.centre - width / 2}px`, width: `${width}px`, bottom: `${place.bottom}px` } as CSSProperties;
  return (
    <div className="media-browser-layer" data-phase={state.phase}>
      <button type="button" className="media-browser__outside" aria-label={CLOSE_MEDIA_BROWSER} tabIndex={-1} onClick={onClose} />
      <div className="media-browser" style={style} data-phase={state.phase}>
        <div className="media-browser__head">
          <span className="media-browser__title">From this chat</span>
          {state.message !== null ? (
            <span className="media-browser__failure" role="alert">
              {state.message}
            </span>
          ) : null}
        </div>
        <div
          ref={strip}
          className="media-browser__strip"
          role="listbox"
          aria-label={MEDIA_BROWSER}
          aria-orientation="horizontal"
          aria-busy={state.phase === 'committing' ? true : undefined}
          onKeyDown={onKey}
        >
          {entries.map((entry, index) => (
            <div
              key={entry.resourceId}
              role="option"
              className="library-tile"
              data-media-type={entry.media.type}
              data-source={entry.source}
              aria-label={entry.label}
              aria-selected={index === selected}
              aria-disabled={entry.inDraft ? true : undefined}
              tabIndex={index === selected ? 0 : -1}
              onFocus={() => onSelect(index)}
              onClick={() => onChoose(index)}
            >
              <TileFace entry={entry} />
            </div>
          ))}
          <div
            role="option"
            className="library-tile library-tile--more"
            aria-label={OPEN_FULL_LIBRARY}
            aria-selected={selected === entries.length}
            tabIndex={selected === entries.length ? 0 : -1}
            onFocus={() => onSelect(entries.length)}
            onClick={() => onChoose(entries.length)}
          >
            <span className="library-tile__more-mark" aria-hidden="true">
              <Icon size={22}>
                <rect x="3" y="3" width="5.8" height="5.8" rx="1.6" />
                <rect x="11.2" y="3" width="5.8" height="5.8" rx="1.6" />
                <rect x="3" y="11.2" width="5.8" height="5.8" rx="1.6" />
                <path d="M14.1 11.4v5.4M11.4 14.1h5.4" />
              </Icon>
            </span>
            <span className="library-tile__text" aria-hidden="true">
              <span className="library-tile__name">{MORE}</span>
              <span className="library-tile__detail">{OPEN_LIBRARY}</span>
            </span>
          </div>
        </div>
      </div>
    </div>
  );
}
