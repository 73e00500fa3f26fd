import { describe, expect, it } from 'vitest';
import { createManualFrames } from './harness.test-support.ts';
import { createPartialRenderer, holdBackCut } from './partial-render.ts';
import { createStreamingTextStore } from './streaming-store.ts';

const words = new Intl.Segmenter(undefined, { granularity: 'word' });

describe('the word hold-back', () => {
  it.each([
    { name: 'a word that may still grow is held back', text: 'Hello wor', previous: 0, expected: 'Hello ' },
    { name: 'text ending in white space shows whole', text: 'Hello world ', previous: 0, expected: 'Hello world ' },
    { name: 'text ending in punctuation shows whole', text: 'Hello world.', previous: 0, expected: 'Hello world.' },
    { name: 'a single unfinished word shows nothing yet', text: 'Hel', previous: 0, expected: '' },
    { name: 'the cut never moves back', text: 'Hello world', previous: 11, expected: 'Hello world' },
    { name: 'empty text', text: '', previous: 0, expected: '' },
  ])('$name', ({ text, previous, expected }) => {
    expect(text.slice(0, holdBackCut(text, previous, words))).toBe(expected);
  });

  it('without a segmenter every delta shows as it came', () => {
    expect(holdBackCut('Hello wor', 0, null)).toBe(9);
  });
});

describe('the partial renderer', () => {
  it('draws at most once per frame however many deltas arrive, growing at word boundaries', () => {
    const frames = createManualFrames();
    const drawn: string[] = [];
    const renderer = createPartialRenderer({ frames, segmenter: words, render: (visible) => drawn.push(visible) });
    let text = '';
    for (const piece of ['The ', 'pat', 'ient ', 'slept ', 'thr', 'ough']) {
      text += piece;
      renderer.push(text);
    }
    expect(frames.requested).toBe(1);
    frames.flush();
    renderer.push(`${text} the night`);
    frames.flush();
    frames.flush();
    expect(drawn).toEqual(['The patient slept ', 'The patient slept through the ']);
    expect(frames.requested).toBe(2);
  });

  it('a cancelled frame draws nothing', () => {
    const frames = createManualFrames();
    const drawn: string[] = [];
    const renderer = createPartialRenderer({ frames, segmenter: words, render: (visible) => drawn.push(visible) });
    renderer.push('Nothing ');
    renderer.cancel();
    frames.flush();
    expect([drawn, frames.pending()]).toEqual([[], 0]);
  });
});

describe('the streaming text store', () => {
  it('wakes only the listeners of the turn that changed, until they let go', () => {
    const store = createStreamingTextStore();
    const woken: string[] = [];
    const stopA = store.subscribe('a', () => woken.push('a'));
    store.subscribe('b', () => woken.push('b'));
    store.set({ turnId: 'a', content: 'x', blocks: [] });
    stopA();
    store.set({ turnId: 'a', content: 'xy', blocks: [] });
    store.delete('b');
    store.delete('a');
    expect([woken, store.get('a')]).toEqual([['a'], null]);
  });
});
