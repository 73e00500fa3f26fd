// How the two conversations of a paged switch move: the one left slides a page away as the next
// slides in from a page on the other side, both on one curve so the gap between them holds.
import type { PagedSwitch } from '../model/navigation-state.ts';

/** Ease-out: off at once, then a long soft arrival, as a page that was flicked. */
export const PAGE_EASING = 'cubic-bezier(0.32, 0.72, 0, 1)';

export interface PageMotion {
  /** Keyframes of the conversation left behind and of the one arriving, transforms only. */
  outgoing: Keyframe[];
  incoming: Keyframe[];
  options: { duration: number; easing: string };
}

/** The keyframes for one switch, or null when it has no motion (reduced motion, no page). */
export function pageMotion(change: Pick<PagedSwitch, 'direction' | 'motion'>, pageHeight: number): PageMotion | null {
  const duration = change.motion.durationMs;
  if (duration <= 0 || pageHeight <= 0) return null;
  const away = -change.direction * pageHeight;
  const from = change.direction * pageHeight;
  return {
    outgoing: [{ transform: 'translateY(0px)' }, { transform: `translateY(${away}px)` }],
    incoming: [{ transform: `translateY(${from}px)` }, { transform: 'translateY(0px)' }],
    options: { duration, easing: PAGE_EASING },
  };
}
