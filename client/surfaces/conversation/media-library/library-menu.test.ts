import { describe, expect, it } from 'vitest';
import { testClock } from '../model/overlay-clock.test-support.ts';
import { createLibraryMenu, LIBRARY_FAILED, LIBRARY_OPENING_MS, stepSelection, type LibraryKey } from './library-menu.ts';

function menu(reducedMotion = false) {
  const clock = testClock();
  const model = createLibraryMenu({ timers: clock.timers, frames: clock.frames, reducedMotion: () => reducedMotion });
  return { clock, model, phase: () => model.getSnapshot().phase };
}

describe('the media browser', () => {
  it.each<[string, number, LibraryKey, number, number]>([
    ['across moves by two', 0, 'ArrowRight', 12, 2],
    ['across goes round the end', 11, 'ArrowRight', 12, 1],
    ['back across goes round the start', 1, 'ArrowLeft', 12, 11],
    ['down moves by one', 4, 'ArrowDown', 12, 5],
    ['down goes round the end', 3, 'ArrowDown', 4, 0],
    ['up goes round the start', 0, 'ArrowUp', 4, 3],
    ['across an odd count goes round', 4, 'ArrowRight', 5, 1],
  ])('%s', (_, from, key, slots, to) => {
    expect(stepSelection(from, key, slots)).toBe(to);
  });

  it('opens, is browsed 140 ms later, commits on the next frame and opens again on the entry it was given', () => {
    const { clock, model, phase } = menu();
    model.open(5);
    expect(phase()).toBe('opening');
    clock.advance(LIBRARY_OPENING_MS - 1);
    expect(phase()).toBe('opening');
    clock.advance(1);
    expect(phase()).toBe('browsing');

    model.move('ArrowRight', 5);
    let committed = 0;
    model.choose(2, () => {
      committed += 1;
      return 3;
    });
    expect(phase()).toBe('committing');
    // Nothing moves while the choice is on its way.
    model.move('ArrowDown', 5);
    model.choose(4, () => 0);
    expect(committed).toBe(0);
    clock.advance(16);
    expect(committed).toBe(1);
    expect(phase()).toBe('closed');

    model.open(5);
    expect(model.getSnapshot().selected).toBe(3);
    model.close();
    // A catalog that shrank meanwhile opens on its first slot; another conversation forgets it.
    model.open(3);
    expect(model.getSnapshot().selected).toBe(0);
    model.close();
    model.reset();
    model.open(5);
    expect(model.getSnapshot().selected).toBe(0);
  });

  it('is browsed at once with reduced motion', () => {
    const { model, phase } = menu(true);
    model.open(2);
    expect(phase()).toBe('browsing');
  });

  it('stays open with the failure when the entry cannot join the draft, and browses again on the next move', () => {
    const { clock, model } = menu(true);
    model.open(4);
    model.choose(1, () => null);
    clock.advance(16);
    expect(model.getSnapshot()).toEqual({ phase: 'failed', selected: 1, message: LIBRARY_FAILED });
    model.move('ArrowUp', 4);
    expect(model.getSnapshot()).toEqual({ phase: 'browsing', selected: 0, message: null });
  });

  it('closing drops a commit still waiting for its frame and the opening timer', () => {
    const { clock, model, phase } = menu();
    model.open(3);
    model.close();
    clock.advance(LIBRARY_OPENING_MS);
    expect(phase()).toBe('closed');

    model.open(3);
    clock.advance(LIBRARY_OPENING_MS);
    let committed = false;
    model.choose(0, () => {
      committed = true;
      return 1;
    });
    model.close();
    clock.advance(32);
    expect(committed).toBe(false);
    expect(phase()).toBe('closed');
  });
});
