import { describe, expect, it } from 'vitest';
import { cardAt, covers, rangeFor, spacers, stackOffsets, tailWindow, windowFor } from './thread-window.ts';

// Ten cards of 100 px each (with their gaps): the stack is 1,000 px tall.
const offsets = stackOffsets(Array.from({ length: 10 }, () => 100));

describe('the drawn window of a thread', () => {
  it('finds the card under a point, clamped to the stack', () => {
    expect([cardAt(offsets, -50), cardAt(offsets, 0), cardAt(offsets, 99.5), cardAt(offsets, 100), cardAt(offsets, 2000)]).toEqual([0, 0, 0, 1, 10]);
  });

  it.each([
    ['a view in the middle with its overscan', { top: 400, height: 200, overscan: 100 }, { start: 3, end: 7 }],
    ['a view above the stack draws its first cards', { top: -500, height: 300, overscan: 100 }, { start: 0, end: 1 }],
    ['a view past the end draws the last card', { top: 1500, height: 300, overscan: 100 }, { start: 9, end: 10 }],
  ])('%s', (_, band, range) => {
    expect(windowFor(offsets, band)).toEqual(range);
  });

  it('a thread at its end draws the view and the overscan above it, nothing more', () => {
    expect(tailWindow(offsets, 250, 150)).toEqual({ start: 6, end: 10 });
    expect(tailWindow(stackOffsets([]), 250, 150)).toEqual({ start: 0, end: 0 });
  });

  it('keeps the window while the view has room to spare inside it, and moves it at the edge', () => {
    const range = rangeFor(offsets, 200, 800);
    expect(range).toEqual({ start: 2, end: 8 });
    expect(covers(range, offsets, { top: 400, height: 200, overscan: 200 }, 100)).toBe(true);
    expect(covers(range, offsets, { top: 250, height: 200, overscan: 200 }, 100)).toBe(false);
    expect(covers(range, offsets, { top: 560, height: 200, overscan: 200 }, 100)).toBe(false);
    // At the ends of the stack there is nothing more to draw.
    expect(covers({ start: 0, end: 3 }, offsets, { top: -100, height: 200, overscan: 200 }, 100)).toBe(true);
    expect(covers({ start: 12, end: 14 }, offsets, { top: 0, height: 200, overscan: 200 }, 100)).toBe(false);
  });

  it('the spacers stand in for exactly the cards left out', () => {
    const uneven = stackOffsets([50, 120, 80, 300, 40]);
    expect(spacers({ start: 1, end: 3 }, uneven)).toEqual({ before: 50, after: 340 });
    expect(spacers({ start: 0, end: 5 }, uneven)).toEqual({ before: 0, after: 0 });
  });
});
