// Runs a callback once per display frame while it says it wants more, and stops on unmount or
// when its inputs change. The callback writes styles itself, so a running animation costs no
// React render at all.
import { useEffect, useRef } from 'react';

export function useFrameLoop(step: (now: number) => boolean, deps: readonly unknown[]): void {
  const stepRef = useRef(step);
  stepRef.current = step;
  useEffect(() => {
    let handle = 0;
    const tick = (now: number) => {
      if (stepRef.current(now)) handle = requestAnimationFrame(tick);
    };
    // The first step runs at once so the first painted frame is already in place.
    if (stepRef.current(performance.now())) handle = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(handle);
  }, deps);
}
