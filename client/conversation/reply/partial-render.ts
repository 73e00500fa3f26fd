// The growing reply on screen: however fast deltas arrive, it is drawn at most once per display
// frame, and a word that may still be growing is held back until it is complete.

/** One segment as a word segmenter yields it (the shape of `Intl.Segmenter` at word granularity). */
export interface WordSegment {
  segment: string;
  index: number;
  isWordLike?: boolean;
}

export interface WordSegmenter {
  segment(text: string): Iterable<WordSegment>;
}

/** Display-frame callbacks; the page's own in use, a hand-run queue in tests. */
export interface FrameScheduler {
  request(callback: () => void): unknown;
  cancel(handle: unknown): void;
}

const endsInWhiteSpace = (text: string): boolean => /\s$/u.test(text);

/**
 * Where the visible text ends: before a last word that may still be growing, never before the
 * previous frame's cut. Only the text from the previous cut on is segmented: that cut is a word
 * boundary, so the last segment comes out the same while a long reply costs one pass over what is new.
 */
export function holdBackCut(text: string, previousCut: number, segmenter: WordSegmenter | null): number {
  let cut = text.length;
  if (segmenter && text !== '' && !endsInWhiteSpace(text)) {
    const from = Math.min(previousCut, text.length);
    let last: WordSegment | null = null;
    for (const segment of segmenter.segment(text.slice(from))) last = segment;
    if (last?.isWordLike) cut = from + last.index;
  }
  return Math.max(cut, previousCut);
}

export interface PartialRenderer {
  /** The whole text received so far; asks for a frame when none is pending. */
  push(text: string): void;
  /** Forgets a pending frame: the final render takes over. */
  cancel(): void;
}

export function createPartialRenderer(options: {
  frames: FrameScheduler;
  segmenter: WordSegmenter | null;
  /** Draws the text up to the cut. */
  render(visible: string): void;
}): PartialRenderer {
  let latest = '';
  let cut = 0;
  let pending: { handle: unknown } | null = null;

  const frame = () => {
    pending = null;
    cut = holdBackCut(latest, cut, options.segmenter);
    options.render(latest.slice(0, cut));
  };

  return {
    push(text) {
      latest = text;
      if (pending) return;
      pending = { handle: null };
      const request = pending;
      request.handle = options.frames.request(() => {
        if (pending === request) frame();
      });
    },
    cancel() {
      if (!pending) return;
      options.frames.cancel(pending.handle);
      pending = null;
    },
  };
}
