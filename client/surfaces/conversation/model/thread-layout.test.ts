import { describe, expect, it } from 'vitest';
import { mediaBlock, media, textItem } from '../../../conversation/turns/fixtures.test-support.ts';
import { threadObjects } from './thread-items.ts';
import { laneGeometry } from './placement.ts';
import { placeObjects } from './thread-layout.ts';

describe('cards made only of media', () => {
  const photo = (width?: number, height?: number) =>
    textItem({ id: 'turn-1', turnId: 'turn-1', authorRole: 'patient', sequence: 1, blocks: [mediaBlock('m', { ...media('m'), intrinsicWidth: width, intrinsicHeight: height })] });

  it.each([
    // A 1200×800 photo takes its message size; in a narrow lane the column holds it.
    ['a wide window', 1400, 1200, 800, 465],
    ['a narrow window', 560, 1200, 800, 258],
    ['a picture of unknown size is drawn at 3:2', 1400, undefined, undefined, 465],
  ])('are as wide as their media in %s', (_, windowWidth, width, height, expected) => {
    const lane = laneGeometry({ windowWidth, inset: 0, compact: false });
    const placed = placeObjects(threadObjects([photo(width, height)], 'chat-test'), lane, true);
    expect(placed.map((entry) => [entry.kind, entry.width])).toEqual([['media-only', expected]]);
  });
});
