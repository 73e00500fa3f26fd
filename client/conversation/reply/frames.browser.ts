// Display frames of the page, for the partial render of a streaming reply.
import type { FrameScheduler } from './partial-render.ts';

export function createAnimationFrames(): FrameScheduler {
  return {
    request: (callback) => requestAnimationFrame(() => callback()),
    cancel: (handle) => cancelAnimationFrame(handle as number),
  };
}
