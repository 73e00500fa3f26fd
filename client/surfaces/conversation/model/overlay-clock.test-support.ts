// A hand-driven clock for the overlay view models: timers and display frames run only as a test
// moves time on, frames every 16 ms.
import type { OverlayTimers } from './timer-slot.ts';
import type { ReelFrames } from './media-reel.ts';

export interface TestClock {
  now(): number;
  timers: OverlayTimers;
  frames: ReelFrames;
  /** Moves time on by ms, running what falls due in order. */
  advance(ms: number): void;
  pendingTimers(): number;
}

export function testClock(): TestClock {
  let time = 0;
  let nextId = 1;
  const timers = new Map<number, { at: number; run: () => void }>();
  let frames: { id: number; run: (time: number) => void }[] = [];
  let nextFrameAt = 16;
  return {
    now: () => time,
    timers: {
      setTimeout(run, ms) {
        const id = nextId++;
        timers.set(id, { at: time + ms, run });
        return id;
      },
      clearTimeout(handle) {
        timers.delete(handle as number);
      },
    },
    frames: {
      request(run) {
        const id = nextId++;
        frames.push({ id, run });
        return () => void (frames = frames.filter((frame) => frame.id !== id));
      },
    },
    advance(ms) {
      const end = time + ms;
      for (;;) {
        const due = [...timers.entries()].sort((a, b) => a[1].at - b[1].at)[0];
        const dueAt = due ? due[1].at : Infinity;
        const frameAt = frames.length > 0 ? nextFrameAt : Infinity;
        const at = Math.min(dueAt, frameAt);
        if (at > end) break;
        time = Math.max(time, at);
        if (due && dueAt <= frameAt) {
          timers.delete(due[0]);
          due[1].run();
        } else {
          const running = frames;
          frames = [];
          for (const frame of running) frame.run(time);
          nextFrameAt = time + 16;
        }
      }
      time = end;
      if (frames.length === 0) nextFrameAt = time + 16;
    },
    pendingTimers: () => timers.size,
  };
}
