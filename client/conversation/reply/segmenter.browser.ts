// The platform's Unicode word segmenter in the default locale; null where it is not offered, and
// the partial render then shows every delta as it comes.
import type { WordSegmenter } from './partial-render.ts';

export function createWordSegmenter(): WordSegmenter | null {
  if (typeof Intl === 'undefined' || typeof Intl.Segmenter !== 'function') return null;
  return new Intl.Segmenter(undefined, { granularity: 'word' });
}
