// Sideways wheels and touch drags on the window scrub the tab strip toward the neighbouring tab;
// the view model decides whether a swipe may run and when it commits.
import { useEffect, type RefObject } from 'react';
import { isSidewaysWheel, TOUCH_AXIS_PX } from '../model/tab-strip.ts';
import type { NavigationModel } from '../model/navigation.ts';

const wheelPixels = (event: WheelEvent, delta: number) => (event.deltaMode === 1 ? delta * 16 : event.deltaMode === 2 ? delta * window.innerWidth : delta);

export function useTabSwipe(root: RefObject<HTMLElement | null>, nav: NavigationModel): void {
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (!isSidewaysWheel(event.deltaX, event.deltaY)) return;
      if (nav.swipe(wheelPixels(event, event.deltaX))) event.preventDefault();
    };
    let touch: { id: number; x: number; y: number; axis: 'x' | 'y' | null; lastX: number } | null = null;
    const onDown = (event: PointerEvent) => {
      if (event.pointerType === 'touch' && touch === null) touch = { id: event.pointerId, x: event.clientX, y: event.clientY, axis: null, lastX: event.clientX };
    };
    const onMove = (event: PointerEvent) => {
      if (!touch || event.pointerId !== touch.id) return;
      if (touch.axis === null) {
        const dx = event.clientX - touch.x;
        const dy = event.clientY - touch.y;
        if (Math.max(Math.abs(dx), Math.abs(dy)) < TOUCH_AXIS_PX) return;
        touch.axis = Math.abs(dx) > Math.abs(dy) ? 'x' : 'y';
      }
      if (touch.axis !== 'x') return;
      // Dragging the content left brings the next tab in.
      nav.swipe(touch.lastX - event.clientX);
      touch.lastX = event.clientX;
    };
    const onUp = (event: PointerEvent) => {
      if (touch && event.pointerId === touch.id) touch = null;
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    element.addEventListener('pointerdown', onDown);
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onUp);
    return () => {
      element.removeEventListener('wheel', onWheel);
      element.removeEventListener('pointerdown', onDown);
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
    };
  }, [root, nav]);
}
