// The paged switch between conversations: the conversation left behind slides a page away while
// the next one slides in from the other side. The window changes conversation before anything is
// drawn again, so a still copy of the old frame is taken at that moment and moved out; the live
// frame, already showing the new conversation, moves in.
import { useEffect, useRef, type RefObject } from 'react';
import { useMainWindow } from '../navigation-context.tsx';
import { leaveGhost } from './ghost.browser.ts';
import { pageMotion } from './page-motion.ts';
import './paged-switch.css';

export function PagedSwitchMotion(props: { live: RefObject<HTMLElement | null> }) {
  const { nav } = useMainWindow();
  const layer = useRef<HTMLDivElement>(null);
  const { live } = props;

  useEffect(() => {
    let last = nav.getSnapshot().switching;
    let ghost: { element: HTMLElement; animation: Animation } | null = null;
    const dropGhost = () => {
      ghost?.animation.cancel();
      ghost?.element.remove();
      ghost = null;
    };
    // Subscribed, not rendered: the listener runs while the old conversation is still on the page.
    const unsubscribe = nav.subscribe(() => {
      const state = nav.getSnapshot();
      const change = state.switching;
      if (change === last) return;
      last = change;
      if (!change) {
        dropGhost();
        return;
      }
      const frame = live.current;
      const host = layer.current;
      const motion = pageMotion(change, state.geometry?.column.pageHeight ?? 0);
      if (!frame || !host || !motion || typeof frame.animate !== 'function') return;
      dropGhost();
      const element = leaveGhost(frame, host);
      const animation = element.animate(motion.outgoing, { ...motion.options, fill: 'forwards' });
      ghost = { element, animation };
      // The switch lasts as long as its move on the page, which starts at the next frame drawn.
      animation.onfinish = () => {
        if (ghost?.element === element) dropGhost();
        nav.finishSwitch(change.to);
      };
      frame.animate(motion.incoming, motion.options);
    });
    return () => {
      unsubscribe();
      dropGhost();
    };
  }, [nav, live]);

  return <div ref={layer} className="paged-switch" aria-hidden="true" />;
}
