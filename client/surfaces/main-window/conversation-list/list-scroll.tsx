// The sidebar list's scroll: reported to the view model (the header folds by it, a new
// conversation waits for it) and, when the view model asks, glided back to the top.
import { useEffect, type RefObject } from 'react';
import { easeOut } from '../model/motion.ts';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';

export function useListScroll(scroller: RefObject<HTMLElement | null>): void {
  const { nav, now } = useMainWindow();
  const request = useNavigation((state) => state.listScrollRequest);
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    nav.listScrolled(element.scrollTop);
    const onScroll = () => nav.listScrolled(element.scrollTop);
    element.addEventListener('scroll', onScroll, { passive: true });
    return () => element.removeEventListener('scroll', onScroll);
  }, [nav, scroller]);
  useEffect(() => {
    const element = scroller.current;
    if (!element || !request) return;
    const from = element.scrollTop;
    if (request.durationMs <= 0 || from === 0) {
      element.scrollTop = 0;
      return;
    }
    const start = now();
    let handle = requestAnimationFrame(function step() {
      const t = Math.min(1, (now() - start) / request.durationMs);
      element.scrollTop = from * (1 - easeOut(t));
      if (t < 1) handle = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(handle);
  }, [request, scroller, now]);
}
