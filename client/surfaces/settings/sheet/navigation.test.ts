import { describe, expect, it } from 'vitest';
import { arrowTarget, dragTarget, tabKeyTarget } from './navigation.ts';

describe('moving between sections', () => {
  it.each([
    ['ArrowRight', 3, 0, 1],
    ['ArrowRight', 3, 2, 0],
    ['ArrowLeft', 3, 0, 2],
    ['ArrowLeft', 1, 0, 0],
    ['Home', 3, 2, null],
    ['Enter', 3, 1, null],
  ] as const)('%s among %i from %i goes to %s', (key, count, index, target) => {
    expect(arrowTarget(key, index, count)).toBe(target);
  });

  it('Home and End jump to the ends of the studio tabs', () => {
    expect([tabKeyTarget('Home', 3, 5), tabKeyTarget('End', 1, 5), tabKeyTarget('ArrowRight', 4, 5)]).toStrictEqual([0, 4, 0]);
  });

  it.each([
    ['a long drag to the left moves on', { offset: -300, velocity: -100, width: 1000 }, 1, 2],
    ['a long drag to the right moves back', { offset: 300, velocity: 0, width: 1000 }, 1, 0],
    ['a short slow drag stays', { offset: -270, velocity: -400, width: 1000 }, 1, 1],
    ['a short fast flick to the left moves on', { offset: -40, velocity: -900, width: 1000 }, 1, 2],
    ['a fast flick to the left on the last section does nothing', { offset: -60, velocity: -1200, width: 1000 }, 2, 2],
    ['a long drag to the right on the first section does nothing', { offset: 600, velocity: 0, width: 1000 }, 0, 0],
  ])('%s', (_name, drag, index, target) => {
    expect(dragTarget(drag, index, 3)).toBe(target);
  });
});
