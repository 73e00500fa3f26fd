// The window events the board listens to: item patches from widgets and cards, and the moments
// the page goes away, when a pending save must be written at once.
import { WIDGET_UPDATE_EVENT } from './item-ops.ts';
import type { WidgetUpdateDetail } from './item-ops.ts';

/** Asks the board to merge `patch` into the item `id`. A failed dispatch is ignored. */
export function dispatchWidgetUpdate(id: string, patch: WidgetUpdateDetail['patch'], target: EventTarget = window): void {
  try {
    target.dispatchEvent(new CustomEvent(WIDGET_UPDATE_EVENT, { detail: { id, patch } }));
  } catch {
    // The widget keeps its own state; the board merely misses this patch.
  }
}

/** Hands every widget-update detail, unchecked, to `onDetail`. */
export function listenForWidgetUpdates(onDetail: (detail: unknown) => void, target: EventTarget = window): () => void {
  const listener = (event: Event) => onDetail((event as CustomEvent<unknown>).detail);
  target.addEventListener(WIDGET_UPDATE_EVENT, listener);
  return () => target.removeEventListener(WIDGET_UPDATE_EVENT, listener);
}

/** Calls `flush` on page hide, before unload, and when the page becomes hidden. */
export function flushWhenPageLeaves(flush: () => void, page: Window = window): () => void {
  const onHide = () => flush();
  const onVisibility = () => {
    if (page.document.visibilityState === 'hidden') flush();
  };
  page.addEventListener('pagehide', onHide);
  page.addEventListener('beforeunload', onHide);
  page.document.addEventListener('visibilitychange', onVisibility);
  return () => {
    page.removeEventListener('pagehide', onHide);
    page.removeEventListener('beforeunload', onHide);
    page.document.removeEventListener('visibilitychange', onVisibility);
  };
}
