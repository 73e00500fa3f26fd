import { describe, expect, it } from 'vitest';
import { coastProgress, createOrbitSpin, keyTurn, wheelDelta, wheelTurn } from './orbit-spin.ts';

describe('the orbit spin', () => {
  it.each([
    ['100 px', 100, 0, 6.2],
    ['-50 px', -50, 0, -3.1],
    ['a large pixel delta is clamped', 400, 0, 12],
    ['and so is a large negative one', -400, 0, -12],
    ['3 lines are 48 px', 3, 1, 2.976],
    ['a page is 240 px, clamped', 1, 2, 12],
    ['a tenth of a page', -0.1, 2, -1.488],
  ])('a wheel of %s turns it by the expected degrees', (_name, delta, mode, degrees) => {
    expect(wheelTurn(delta, mode)).toBeCloseTo(degrees, 9);
  });

  it('coasts by 0.15 of the wheel speed over its last 100 ms, at most 42 degrees', () => {
    const spin = createOrbitSpin();
    // One notch: 6.2 degrees in the window is 62 degrees a second, so it coasts 9.3 more.
    spin.wheel(100, 0, 1000);
    expect(spin.angle()).toBeCloseTo(6.2, 9);
    expect(spin.velocity()).toBeCloseTo(62, 9);
    expect(spin.coast()).toBeCloseTo(9.3, 9);
    // The coast consumes the samples: a second coast without wheel is nothing.
    expect(spin.coast()).toBe(0);

    // Events older than the window before the last one no longer count.
    spin.wheel(-100, 0, 2000);
    spin.wheel(-100, 0, 2150);
    expect(spin.velocity()).toBeCloseTo(-62, 9);

    // A quick flick of six full turns is clamped.
    const flick = createOrbitSpin();
    for (let i = 0; i < 6; i += 1) flick.wheel(1000, 0, 5000 + i * 16);
    expect(flick.angle()).toBeCloseTo(72, 9);
    expect(flick.coast()).toBe(42);
    for (let i = 0; i < 6; i += 1) flick.wheel(-1000, 0, 6000 + i * 16);
    expect(flick.coast()).toBe(-42);
  });

  it('turns 14 degrees on the arrow keys only, and reads the larger wheel axis', () => {
    expect([keyTurn('ArrowRight'), keyTurn('ArrowLeft'), keyTurn('ArrowUp'), keyTurn('Enter')]).toEqual([14, -14, null, null]);
    expect(wheelDelta({ deltaX: -30, deltaY: 10 })).toBe(-30);
    expect(wheelDelta({ deltaX: 3, deltaY: -10 })).toBe(-10);
    expect([coastProgress(0), coastProgress(1), coastProgress(2)]).toEqual([0, 1, 1]);
    expect(coastProgress(0.5)).toBeCloseTo(0.875, 9);
  });
});
