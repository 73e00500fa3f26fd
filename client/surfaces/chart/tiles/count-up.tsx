// A figure that counts up from 0 when it first shows, quickly and easing out; at once when the
// platform asks for reduced motion.
import { useEffect, useState } from 'react';
import { prefersReducedMotion } from '../../conversation/platform/motion.browser.ts';

const countMs = 700;

export function useCountUp(target: number): number {
  const [value, setValue] = useState(() => (prefersReducedMotion() ? target : 0));
  useEffect(() => {
    if (prefersReducedMotion() || target <= 0) {
      setValue(target);
      return;
    }
    const start = performance.now();
    let frame = requestAnimationFrame(function step(now) {
      const t = Math.min(1, (now - start) / countMs);
      setValue(Math.round(target * (1 - (1 - t) ** 3)));
      if (t < 1) frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [target]);
  return value;
}
