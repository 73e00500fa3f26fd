// Spatial focus as the surface uses it: the view model with page timers, the keyboard's part
// (Enter on a focused card opens it, Escape closes it), the target that vanished, and where the
// scroll and the keyboard focus go back to on closing.
import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore, type RefObject } from 'react';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { OverlayBlockers } from '../model/overlay-blockers.ts';
import { createSpatialFocus, type SpatialFocusState } from '../model/spatial-focus.ts';
import { pageTimers, prefersReducedMotion } from '../platform/motion.browser.ts';

interface FocusOrigin {
  scrollTop: number;
  active: HTMLElement | null;
}

export interface ThreadScroll {
  scrollTop(): number;
  restoreScroll(top: number): void;
}

export interface SpatialFocusOptions {
  conversationId: string;
  objects: readonly ConversationObject[];
  root: RefObject<HTMLElement | null>;
  thread(): ThreadScroll | null;
  blockers(): OverlayBlockers;
  focusComposer(): void;
}

export interface SpatialFocusBinding {
  state: SpatialFocusState;
  /** Opens the item, or closes it when it is the one in focus. */
  toggle(targetId: string): boolean;
  close(): void;
}

const usable = (element: HTMLElement | null): element is HTMLElement =>
  element !== null && element.isConnected && element !== document.body && element.getClientRects().length > 0;

export function useSpatialFocus(options: SpatialFocusOptions): SpatialFocusBinding {
  const latest = useRef(options);
  latest.current = options;
  const model = useMemo(
    () =>
      createSpatialFocus<FocusOrigin>({
        timers: pageTimers,
        now: () => performance.now(),
        reducedMotion: prefersReducedMotion,
        onOpened: () =>
          requestAnimationFrame(() => latest.current.root.current?.querySelector<HTMLElement>('[data-focus-target]')?.focus({ preventScroll: true })),
        onClosed: (origin) => {
          latest.current.thread()?.restoreScroll(origin.scrollTop);
          // The overlay is gone on the next frame; the element it covered takes the focus back then.
          requestAnimationFrame(() => {
            if (usable(origin.active)) origin.active.focus({ preventScroll: true });
            else latest.current.focusComposer();
          });
        },
      }),
    [],
  );
  const state = useSyncExternalStore(model.subscribe, model.getSnapshot);
  useEffect(() => () => model.dispose(), [model]);
  useEffect(() => () => model.reset(), [model, options.conversationId]);

  const toggle = useCallback(
    (targetId: string) =>
      model.toggle(
        targetId,
        { scrollTop: latest.current.thread()?.scrollTop() ?? 0, active: document.activeElement instanceof HTMLElement ? document.activeElement : null },
        latest.current.blockers(),
      ),
    [model],
  );

  // A target that left the conversation (moved to recovery, restored elsewhere) fails the focus.
  const { objects } = options;
  useEffect(() => {
    if (state.phase === 'closed' || state.phase === 'failed' || state.targetId === null) return;
    if (!objects.some((object) => object.id === state.targetId)) model.targetVanished();
  }, [objects, state.phase, state.targetId, model]);

  // Enter on a card that holds the keyboard focus opens it.
  const { root } = options;
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Enter' || event.defaultPrevented || event.isComposing) return;
      const target = event.target as HTMLElement;
      if (target.tagName !== 'ARTICLE') return;
      const row = target.parentElement?.closest<HTMLElement>('[data-thread-item]');
      if (!row?.dataset.threadItem) return;
      event.preventDefault();
      toggle(row.dataset.threadItem);
    };
    element.addEventListener('keydown', onKey);
    return () => element.removeEventListener('keydown', onKey);
  }, [root, toggle]);

  // Escape is the focus view's own while it stands.
  const standing = state.phase !== 'closed';
  useEffect(() => {
    if (!standing) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      model.close();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [standing, model]);

  return { state, toggle, close: model.close };
}
