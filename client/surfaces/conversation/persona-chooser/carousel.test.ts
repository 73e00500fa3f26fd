import { describe, expect, it } from 'vitest';
import {
  advance,
  carouselAt,
  centredIndex,
  fling,
  maxOffset,
  moveTo,
  pressAt,
  releaseVelocity,
  scrub,
  settle,
  SLOT_WIDTH,
  stepTo,
  wheel,
  wheelPixels,
  type CarouselState,
} from './carousel.ts';
import { chooserTransition, phaseDuration, type ChooserEvent, type ChooserPhase } from './chooser-phase.ts';

/** Runs the spring at 60 frames a second until it rests; fails if it never does. */
function rest(state: CarouselState): CarouselState {
  let current = state;
  for (let frame = 0; frame < 600 && current.target !== null; frame += 1) current = advance(current, 1 / 60, false);
  expect(current.target).toBeNull();
  return current;
}

describe('the persona carousel', () => {
  it('turns wheel deltas into travel by their unit, on their dominant axis', () => {
    expect.soft(wheelPixels({ deltaX: 0, deltaY: 100, deltaMode: 0 }, 800)).toBe(100);
    expect.soft(wheelPixels({ deltaX: -30, deltaY: 4, deltaMode: 0 }, 800)).toBe(-30);
    expect.soft(wheelPixels({ deltaX: 0, deltaY: 3, deltaMode: 1 }, 800)).toBe(48);
    // A page is 0.72 of the window, but never less than 320 px.
    expect.soft(wheelPixels({ deltaX: 0, deltaY: 1, deltaMode: 2 }, 1000)).toBe(720);
    expect.soft(wheelPixels({ deltaX: 0, deltaY: 1, deltaMode: 2 }, 300)).toBe(320);
  });

  it('scrubs by 0.46 of the wheel within its ends, and settles on the nearest slot', () => {
    const start = carouselAt(6, 0);
    const moved = wheel(start, 300);
    expect(moved.offset).toBeCloseTo(138);
    expect(centredIndex(moved)).toBe(1);
    expect(rest(settle(moved)).offset).toBe(SLOT_WIDTH);
    expect(wheel(start, -500).offset).toBe(0);
    expect(wheel(carouselAt(6, 5), 2000).offset).toBe(maxOffset(6));
    // Less than half a slot settles back where it was.
    expect(rest(settle(wheel(start, 180))).offset).toBe(0);
  });

  it('a press that stays within 10 px is a tap; past it the strip follows the pointer, with resistance past the ends', () => {
    const state = carouselAt(6, 2);
    let gesture = pressAt(500, 0, state);
    gesture = moveTo(gesture, 509, 16);
    expect(gesture.scrubbing).toBe(false);
    gesture = moveTo(gesture, 489, 32);
    expect(gesture.scrubbing).toBe(true);
    // Pointer to the left shows later personas.
    expect(scrub(state, gesture.startOffset, -100).offset).toBe(2 * SLOT_WIDTH + 100);
    expect(scrub(carouselAt(6, 0), 0, 100).offset).toBeCloseTo(-32);
    expect(rest(settle(scrub(carouselAt(6, 0), 0, 100))).offset).toBe(0);
  });

  it('flings by 170 ms of release velocity to the nearest slot of where that lands, within the ends', () => {
    const state = scrub(carouselAt(8, 2), 2 * SLOT_WIDTH, -20);
    // 1200 px/s carries 204 px further: 2 slots + 20 + 204 = 576 px, nearest slot 3.
    expect(fling(state, 1200).target).toBe(3);
    expect(fling(state, 3000).target).toBe(5);
    expect(fling(state, -3000).target).toBe(0);
    expect(fling(state, 100_000).target).toBe(7);
    const landed = rest(fling(state, 3000));
    expect(landed.offset).toBe(5 * SLOT_WIDTH);
    expect(landed.velocity).toBe(0);
  });

  it('reads the release velocity from the pointer’s last moves, reversed', () => {
    let gesture = pressAt(600, 0, carouselAt(6, 2));
    gesture = moveTo(gesture, 590, 200);
    gesture = moveTo(gesture, 560, 216);
    gesture = moveTo(gesture, 520, 232);
    // 70 px leftwards in 32 ms: the strip moves on at about 2190 px/s.
    expect(releaseVelocity(gesture, 232)).toBeCloseTo(70 / 0.032, 0);
    // A pointer held still before release flings nothing.
    expect(releaseVelocity(moveTo(gesture, 520, 400), 400)).toBe(0);
  });

  it('steps are clamped to the personas on offer, and reduced motion lands at once', () => {
    expect(stepTo(carouselAt(6, 5), 6).target).toBe(5);
    expect(stepTo(carouselAt(6, 0), -1).target).toBe(0);
    const jumped = advance(stepTo(carouselAt(6, 0), 4), 1 / 60, true);
    expect(jumped).toMatchObject({ offset: 4 * SLOT_WIDTH, target: null });
    expect(carouselAt(0, 3)).toMatchObject({ offset: 0 });
    expect(centredIndex(carouselAt(6, -1))).toBe(0);
  });
});

describe('the persona chooser’s phases', () => {
  const table: [ChooserPhase, ChooserEvent, ChooserPhase][] = [
    ['closed', 'open', 'entering'],
    ['entering', 'elapsed', 'engaged'],
    ['engaged', 'commit', 'committing'],
    ['entering', 'commit', 'committing'],
    ['committing', 'close', 'committing'],
    ['committing', 'elapsed', 'exiting'],
    ['engaged', 'close', 'exiting'],
    ['exiting', 'elapsed', 'closed'],
    ['exiting', 'open', 'entering'],
    ['exiting', 'commit', 'exiting'],
    ['closed', 'close', 'closed'],
    ['closed', 'elapsed', 'closed'],
    ['engaged', 'elapsed', 'engaged'],
  ];
  it.each(table)('%s on %s becomes %s', (from, event, to) => {
    expect(chooserTransition(from, event)).toBe(to);
  });

  it('times only the phases that end by themselves, at zero with reduced motion', () => {
    expect([phaseDuration('closed', false), phaseDuration('engaged', false)]).toEqual([null, null]);
    expect(phaseDuration('entering', false)).toBeGreaterThan(0);
    expect([phaseDuration('entering', true), phaseDuration('committing', true), phaseDuration('exiting', true)]).toEqual([0, 0, 0]);
  });
});
