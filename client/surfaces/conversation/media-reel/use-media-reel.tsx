// The media reel as the surface uses it: the view model on page timers and display frames, the
// conversation's media in lane order kept up to date while it is open, its keys, and the keyboard
// focus going back to the card that opened it.
import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import type { MediaRef } from '../../../model/media.ts';
import { createMediaReel, reelSubject, type MediaReelModel, type ReelPhase } from '../model/media-reel.ts';
import type { OverlayBlockers } from '../model/overlay-blockers.ts';
import type { PlacedObject } from '../model/thread-layout.ts';
import { nextFrame, pageTimers, prefersReducedMotion } from '../platform/motion.browser.ts';

export interface MediaReelOptions {
  conversationId: string;
  placed: readonly PlacedObject[];
  blockers(): OverlayBlockers;
  focusComposer(): void;
}

export interface MediaReelBinding {
  model: MediaReelModel;
  phase: ReelPhase;
  subjectId: string | null;
  /** The conversation's media by thread item id. */
  media: ReadonlyMap<string, MediaRef>;
  open(objectId: string): boolean;
}

/** The media of the thread, in the order the lane shows them. */
export function laneMedia(placed: readonly PlacedObject[]): Map<string, MediaRef> {
  const media = new Map<string, MediaRef>();
  for (const { object } of placed) {
    if (object.conversationProjection.kind !== 'media') continue;
    const block = object.blocks?.find((candidate) => candidate.type === 'media');
    if (block?.type === 'media') media.set(object.id, block.media);
  }
  return media;
}

export function useMediaReel(options: MediaReelOptions): MediaReelBinding {
  const latest = useRef(options);
  latest.current = options;
  const origin = useRef<HTMLElement | null>(null);
  const model = useMemo(
    () =>
      createMediaReel({
        timers: pageTimers,
        frames: { request: nextFrame },
        now: () => performance.now(),
        reducedMotion: prefersReducedMotion,
        onClosed: () => {
          const back = origin.current;
          origin.current = null;
          requestAnimationFrame(() => {
            if (back?.isConnected && back.getClientRects().length > 0) back.focus({ preventScroll: true });
            else latest.current.focusComposer();
          });
        },
      }),
    [],
  );
  // Only the phase and the subject reach the surface; the position moves on every frame.
  const mark = useSyncExternalStore(model.subscribe, () => {
    const state = model.getSnapshot();
    return `${state.phase}\n${reelSubject(state) ?? ''}`;
  });
  const [phase, subject] = mark.split('\n') as [ReelPhase, string];
  useEffect(() => () => model.dispose(), [model]);
  useEffect(() => () => model.reset(), [model, options.conversationId]);

  const media = useMemo(() => laneMedia(options.placed), [options.placed]);
  useEffect(() => model.mediaChanged([...media.keys()]), [model, media]);

  const live = phase === 'entering' || phase === 'engaged';
  useEffect(() => {
    if (!live) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey || event.isComposing) return;
      if (!model.key(event.key)) return;
      event.preventDefault();
      event.stopPropagation();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [live, model]);

  const open = useCallback(
    (objectId: string) => {
      const active = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      const opened = model.open([...laneMedia(latest.current.placed).keys()], objectId, latest.current.blockers());
      if (opened) origin.current = active;
      return opened;
    },
    [model],
  );

  return { model, phase, subjectId: subject === '' ? null : subject, media, open };
}
