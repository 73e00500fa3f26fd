import { describe, expect, it } from 'vitest';
import { edgeFade, orbitButtons, orbitGeometry, revealTurn, type Rect } from './orbit-geometry.ts';

// The frame of a 1280 by 800 window in the dock layout (inset 229), its title row across its top.
const dockFrame: Rect = { left: 0, top: 0, width: 1041, height: 780 };

describe('the orbit geometry', () => {
  it('hangs a 500 px disc from the title row and finds the arc inside the frame', () => {
    const geometry = orbitGeometry(dockFrame, dockFrame, 8);
    expect(geometry.diameter).toBe(500);
    expect(geometry.centre).toEqual({ x: 989, y: 24 });
    expect(geometry.outer).toMatchObject({ size: 66, radius: 199, count: 4 });
    expect(geometry.inner).toMatchObject({ size: 48, radius: 140, count: 4 });
    // Right edge: 989 + 199 cos a + 33 <= 1039, so a >= 85.10 -> 85.25; top edge: 24 + 199 sin a - 33 >= 2,
    // so a <= 176.83 -> 176.75.
    expect(geometry.arc).toEqual({ from: 85.25, to: 176.75 });
    const span = 0.92 * 91.5;
    expect(geometry.span.from).toBeCloseTo(131 - span / 2, 9);
    expect(geometry.span.to).toBeCloseTo(131 + span / 2, 9);
    expect(geometry.step).toBeCloseTo(span / 4, 9);
  });

  it.each([
    // [case, header/frame, count, diameter, arc, outer count]
    ['a narrow frame takes the smallest disc', { left: 0, top: 0, width: 400, height: 300 }, 8, 480, { from: 85, to: 176.5 }, 4],
    ['a frame too short for 24 degrees falls back to 84..178', { left: 0, top: 0, width: 1041, height: 120 }, 8, 500, { from: 84, to: 178 }, 4],
    ['an odd count puts the extra action outside', dockFrame, 9, 500, { from: 85.25, to: 176.75 }, 5],
  ] as const)('%s', (_name, frame, count, diameter, arc, outerCount) => {
    const geometry = orbitGeometry(frame, frame, count);
    expect(geometry.diameter).toBe(diameter);
    expect(geometry.arc).toEqual(arc);
    expect(geometry.outer.count).toBe(outerCount);
    expect(geometry.inner.count).toBe(count - outerCount);
    expect(geometry.span.to - geometry.span.from).toBeCloseTo(0.92 * (arc.to - arc.from), 9);
  });

  it('uses at least 0.92 of 48 degrees, centred in a short arc', () => {
    // Bottom edge: 24 + 199 sin a + 33 <= 166 leaves 147..176.75.
    const geometry = orbitGeometry(dockFrame, { ...dockFrame, height: 168 }, 8);
    expect(geometry.arc).toEqual({ from: 147, to: 176.75 });
    expect(geometry.span.from).toBeCloseTo(161.875 - 22.08, 9);
    expect(geometry.span.to).toBeCloseTo(161.875 + 22.08, 9);
  });

  it('takes the header, not the frame, for the disc and its centre', () => {
    const header = { left: 20, top: 10, width: 560, height: 80 };
    const geometry = orbitGeometry(header, dockFrame, 8);
    expect(geometry.diameter).toBe(480);
    expect(geometry.centre).toEqual({ x: 528, y: 34 });
  });
});

describe('the orbit buttons', () => {
  const geometry = orbitGeometry(dockFrame, dockFrame, 8);

  it('at rest stand a step apart, the inner ring half a step later, all fully shown inside the frame', () => {
    const buttons = orbitButtons(geometry, 0);
    const outer = buttons.filter((button) => button.ring === 'outer');
    const inner = buttons.filter((button) => button.ring === 'inner');
    expect(outer.map((button) => button.index)).toEqual([0, 1, 2, 3]);
    expect(inner.map((button) => button.index)).toEqual([4, 5, 6, 7]);
    outer.forEach((button, i) => expect(button.angle).toBeCloseTo(geometry.span.from + (i + 0.25) * geometry.step, 9));
    inner.forEach((button, i) => expect(button.angle - outer[i]!.angle).toBeCloseTo(geometry.step / 2, 9));
    for (const button of buttons) {
      expect(button).toMatchObject({ scale: 1, opacity: 1 });
      expect(button.x + button.size / 2).toBeLessThanOrEqual(1039);
      expect(button.y - button.size / 2).toBeGreaterThanOrEqual(2);
    }
    // The first action is the one nearest straight down: 989 + 199 cos(a), 24 + 199 sin(a).
    const first = outer[0]!;
    expect(first.x).toBeCloseTo(989 + 199 * Math.cos((first.angle * Math.PI) / 180), 9);
    expect(first.y).toBeCloseTo(24 + 199 * Math.sin((first.angle * Math.PI) / 180), 9);
  });

  it('wraps each ring within the span as it spins, fading and shrinking at the ends', () => {
    const length = geometry.span.to - geometry.span.from;
    const spun = orbitButtons(geometry, 0.75 * geometry.step);
    // The last outer button passed the span's end and came round to its start.
    const last = spun.find((button) => button.index === 3)!;
    expect(last.angle).toBeCloseTo(geometry.span.from, 9);
    expect(last.opacity).toBe(0);
    expect(last.scale).toBeCloseTo(0.55, 9);
    // A whole turn of the span puts every button back.
    const round = orbitButtons(geometry, length);
    orbitButtons(geometry, 0).forEach((button, i) => expect(round[i]!.angle).toBeCloseTo(button.angle, 9));
    // Negative spins wrap the other way.
    for (const button of orbitButtons(geometry, -1000)) {
      expect(button.angle).toBeGreaterThanOrEqual(geometry.span.from);
      expect(button.angle).toBeLessThan(geometry.span.to);
    }
    const halfway = edgeFade(geometry, geometry.span.from + 0.125 * geometry.step);
    expect(halfway).toBeCloseTo(0.5, 9);
  });

  it('reveals a faded button by the shortest turn', () => {
    const spin = 0.75 * geometry.step;
    const turn = revealTurn(geometry, spin, 3);
    expect(turn).toBeGreaterThan(0);
    expect(turn).toBeLessThan(geometry.step / 2);
    expect(orbitButtons(geometry, spin + turn).find((button) => button.index === 3)!.opacity).toBe(1);
    expect(revealTurn(geometry, 0, 0)).toBe(0);
  });
});
