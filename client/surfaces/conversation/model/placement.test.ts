import { describe, expect, it } from 'vitest';
import { cardWidth, cardX, gapAfter, laneGeometry, sideOf, stackStart } from './placement.ts';

describe('thread placement', () => {
  const dock = laneGeometry({ windowWidth: 1000, inset: 229, compact: false });

  it('in a 1000 by 700 window with the dock inset, a short user message is 210 px wide and hugs the right', () => {
    expect(dock).toMatchObject({ pad: 32, left: 261, width: 707, columns: 2, gap: 20, column: 343.5 });
    const width = cardWidth(dock, { kind: 'text', textLength: 42 });
    expect(width).toBe(210);
    expect(cardX(dock, 'you', width, false)).toBe(261 + 707 - 210);
    expect(cardX(dock, 'assistant', 400, false)).toBe(261);
  });

  it.each([
    [43, 285],
    [97, 344],
    [181, 419],
    [10, 210],
  ])('a %i-character user message is %i px wide', (length, width) => {
    expect(cardWidth(dock, { kind: 'text', textLength: length })).toBe(width);
  });

  it('a streaming or long text takes the whole limit; replies take the lane up to 960', () => {
    expect(cardWidth(dock, { kind: 'text', textLength: 5, streaming: true })).toBe(419);
    expect(cardWidth(dock, { kind: 'assistant-text' })).toBe(707);
    expect(cardWidth(laneGeometry({ windowWidth: 1600, inset: 0, compact: false }), { kind: 'assistant-text' })).toBe(960);
  });

  it.each([
    ['tool, wide artifacts', { kind: 'tool', wideArtifacts: true }, 707],
    ['tool, narrow', { kind: 'tool', wideArtifacts: false }, 310],
    ['tombstone', { kind: 'tombstone' }, 310],
    ['media only without a size', { kind: 'media-only' }, 202],
    ['media only with its size', { kind: 'media-only', mediaWidth: 600 }, 343.5],
    ['image card', { kind: 'image' }, 309],
    ['widget card', { kind: 'widget' }, 330],
    ['text with a lead picture', { kind: 'text', textLength: 5, leadMedia: true }, 248],
  ] as const)('%s', (_name, input, width) => {
    expect(cardWidth(dock, input)).toBe(width);
  });

  it('narrow and compact windows use the smaller pads, gaps and one column', () => {
    expect(laneGeometry({ windowWidth: 600, inset: 0, compact: false })).toMatchObject({ pad: 16, gap: 12, width: 568, column: 278 });
    expect(laneGeometry({ windowWidth: 500, inset: 0, compact: true })).toMatchObject({ pad: 20, columns: 1, width: 460, column: 460 });
  });

  it('gaps: 24 on a change of side, 10 within a side, 10 or 22 after a card', () => {
    expect(gapAfter({ kind: 'text', side: 'you', attached: false, nextSide: 'assistant' })).toBe(24);
    expect(gapAfter({ kind: 'text', side: 'you', attached: false, nextSide: 'you' })).toBe(10);
    expect(gapAfter({ kind: 'image', side: 'you', attached: true, nextSide: 'assistant' })).toBe(10);
    expect(gapAfter({ kind: 'image', side: 'you', attached: false, nextSide: 'you', extra: 6 })).toBe(28);
  });

  it('a short thread starts just above the composer, a long one under the title', () => {
    expect(stackStart(dock, 700, 120, 200)).toBe(380);
    expect(stackStart(dock, 700, 120, 2000)).toBe(136);
  });

  it.each([
    [{ authorRole: 'patient' }, 'you'],
    [{ authorRole: 'assistant', assignedTo: 'R' as const }, 'assistant'],
    [{ assignedTo: 'R' as const }, 'you'],
    [{}, 'assistant'],
  ])('an item %j sits on the %s side', (item, side) => {
    expect(sideOf(item)).toBe(side);
  });
});
