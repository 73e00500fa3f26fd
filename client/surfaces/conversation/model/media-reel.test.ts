import { describe, expect, it } from 'vitest';
import { clearBlockers, type OverlayBlockers } from './overlay-blockers.ts';
import { testClock } from './overlay-clock.test-support.ts';
import { createMediaReel, REEL_EMPTY, reelPositionText, reelSubject } from './media-reel.ts';

const media = ['m0', 'm1', 'm2', 'm3', 'm4'];
const SLOT = 400;

function reelWith(reduced = false) {
  const clock = testClock();
  let closed = 0;
  const reel = createMediaReel({ timers: clock.timers, frames: clock.frames, now: clock.now, reducedMotion: () => reduced, onClosed: () => void (closed += 1) });
  const snapshot = () => reel.getSnapshot();
  return { clock, reel, snapshot, closedCount: () => closed };
}

function engaged(chosen = 'm2', reduced = false) {
  const setup = reelWith(reduced);
  setup.reel.open(media, chosen, clearBlockers);
  setup.clock.advance(300);
  return setup;
}

/** A drag from y0 by dy over ms, one move per 16 ms frame. */
function drag(setup: ReturnType<typeof reelWith>, y0: number, dy: number, ms: number) {
  setup.reel.pointerDown(y0, SLOT);
  const steps = Math.max(1, Math.round(ms / 16));
  for (let i = 1; i <= steps; i += 1) {
    setup.clock.advance(16);
    setup.reel.pointerMove(y0 + (dy * i) / steps);
  }
  return setup.reel.pointerUp();
}

describe('the media reel', () => {
  it('opens on the chosen media in the middle, entering then engaged, and closes through recovering in 520 ms', () => {
    const { clock, reel, snapshot, closedCount } = reelWith();
    expect(reel.open(media, 'm3', clearBlockers)).toBe(true);
    expect(snapshot()).toMatchObject({ phase: 'entering', position: 3 });
    expect([reelSubject(snapshot()), reelPositionText(snapshot())]).toEqual(['m3', '4 / 5']);
    clock.advance(280);
    expect(snapshot().phase).toBe('engaged');
    expect(reel.key('Escape')).toBe(true);
    expect(snapshot().phase).toBe('recovering');
    // Nothing moves it while it recovers.
    expect(reel.key('ArrowDown')).toBe(false);
    clock.advance(519);
    expect([snapshot().phase, closedCount()]).toEqual(['recovering', 0]);
    clock.advance(1);
    expect([snapshot().phase, closedCount()]).toEqual(['closed', 1]);
    expect(clock.pendingTimers()).toBe(0);
  });

  it.each([
    // [keys, slot reached]
    [['ArrowDown'], 3],
    [['ArrowDown', 'ArrowDown', 'ArrowDown'], 4],
    [['ArrowUp', 'ArrowUp'], 0],
    [['End'], 4],
    [['End', 'Home'], 0],
    [['ArrowUp', 'ArrowUp', 'ArrowUp'], 0],
    [['goTo 4', 'ArrowUp'], 3],
    [['goTo 9'], 4],
  ])('keys %j glide to slot %i, pressed faster than the glide', (keys, slot) => {
    const { clock, reel, snapshot } = engaged();
    for (const key of keys) {
      if (key.startsWith('goTo ')) reel.goTo(Number(key.slice(5)));
      else expect(reel.key(key)).toBe(true);
      clock.advance(20);
    }
    clock.advance(600);
    expect(snapshot().position).toBe(slot);
  });

  it('with reduced motion the keys jump at once and the closing takes no time', () => {
    const { reel, snapshot, closedCount } = engaged('m2', true);
    reel.step(1);
    expect(snapshot().position).toBe(3);
    reel.close();
    expect([snapshot().phase, closedCount()]).toEqual(['closed', 1]);
  });

  it('a press that moves 8 px or less is no scrub; beyond that the strip follows the pointer', () => {
    const setup = engaged();
    expect(drag(setup, 500, -8, 64)).toBe(false);
    expect(setup.snapshot().position).toBe(2);
    setup.reel.pointerDown(500, SLOT);
    setup.reel.pointerMove(490);
    expect(setup.snapshot().position).toBe(2);
    setup.reel.pointerMove(290);
    // 200 px up past the threshold is half a slot on.
    expect(setup.snapshot().position).toBeCloseTo(2.5);
  });

  it.each([
    // [wheel pixels, settles on, settle moves it]
    [120, 2, true],
    [250, 3, true],
    [-250, 1, true],
    [9, 2, false],
    [11, 2, true],
    [5000, 4, false],
  ])('a wheel of %i px settles on slot %i 110 ms after the last event (moving: %s)', (delta, slot, moves) => {
    const { clock, reel, snapshot } = engaged();
    reel.wheel(delta, SLOT);
    const after = snapshot().position;
    clock.advance(109);
    expect(snapshot().position).toBe(after);
    clock.advance(800);
    if (moves) expect(snapshot().position).toBe(slot);
    else expect(snapshot().position).toBe(after);
    expect(Math.round(snapshot().position)).toBe(slot);
  });

  it('a wheel that keeps coming keeps the settle waiting', () => {
    const { clock, reel, snapshot } = engaged();
    for (let i = 0; i < 10; i += 1) {
      reel.wheel(12, SLOT);
      clock.advance(100);
    }
    expect(snapshot().position).toBeCloseTo(2.3);
    clock.advance(500);
    expect(snapshot().position).toBe(2);
  });

  it.each([
    // [drag px, over ms, slot it comes to rest on]
    [-200, 40, 4],
    [-300, 320, 3],
    [-100, 320, 2],
    [150, 40, 0],
  ])('a drag of %i px over %i ms flings, decays and rests on slot %i', (dy, ms, slot) => {
    const setup = engaged();
    expect(drag(setup, 500, dy, ms)).toBe(true);
    let previous = setup.snapshot().position;
    let fastest = 0;
    for (let i = 0; i < 200; i += 1) {
      setup.clock.advance(16);
      const now = setup.snapshot().position;
      // The fling's own frames, before any settling glide: never faster than 5.5 slots a second.
      if (i < 10) fastest = Math.max(fastest, Math.abs(now - previous) / 0.016);
      previous = now;
    }
    expect(fastest).toBeLessThanOrEqual(5.5 + 1e-9);
    expect(Math.round(setup.snapshot().position)).toBe(slot);
    expect(Math.abs(setup.snapshot().position - slot)).toBeLessThanOrEqual(0.025);
    expect(setup.clock.pendingTimers()).toBe(0);
  });

  it('a fast fling from a middle slot travels further than a slow one and stops by itself', () => {
    const fast = engaged('m0');
    drag(fast, 500, -120, 32);
    const slow = engaged('m0');
    drag(slow, 500, -120, 480);
    const flung = (setup: ReturnType<typeof reelWith>) => {
      const released = setup.snapshot().position;
      setup.clock.advance(3000);
      return setup.snapshot().position - released;
    };
    expect(flung(fast)).toBeGreaterThan(flung(slow));
    expect(fast.clock.pendingTimers()).toBe(0);
  });

  it('keeps its subject when media come and go, and fails when none is left, closing after 0.42 s', () => {
    const { clock, reel, snapshot, closedCount } = engaged('m2');
    reel.mediaChanged(['m0', 'm2', 'm4']);
    expect([snapshot().position, reelSubject(snapshot())]).toEqual([1, 'm2']);
    reel.mediaChanged(['m0', 'm4']);
    expect(reelPositionText(snapshot())).toBe('2 / 2');
    reel.wheel(100, SLOT);
    reel.mediaChanged([]);
    expect(snapshot()).toMatchObject({ phase: 'failed', message: REEL_EMPTY });
    clock.advance(419);
    expect(snapshot().phase).toBe('failed');
    clock.advance(1);
    expect([snapshot().phase, closedCount()]).toEqual(['closed', 1]);
    clock.advance(2000);
    expect(closedCount()).toBe(1);
    expect(clock.pendingTimers()).toBe(0);
  });

  it.each(Object.keys(clearBlockers).filter((key) => key !== 'reelOpen') as (keyof OverlayBlockers)[])('refuses to open while %s', (blocker) => {
    const { reel, snapshot } = reelWith();
    expect(reel.open(media, 'm1', { ...clearBlockers, [blocker]: true })).toBe(false);
    expect(snapshot().phase).toBe('closed');
  });

  it('another conversation drops it at once; its late timers and frames change nothing', () => {
    const { clock, reel, snapshot, closedCount } = engaged();
    reel.wheel(150, SLOT);
    reel.step(1);
    reel.reset();
    expect(snapshot().phase).toBe('closed');
    clock.advance(2000);
    expect([snapshot(), closedCount(), clock.pendingTimers()]).toEqual([reel.getSnapshot(), 0, 0]);
    expect(reel.open(media, 'm9', clearBlockers)).toBe(false);
  });
});
