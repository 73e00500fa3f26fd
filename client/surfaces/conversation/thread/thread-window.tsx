// The drawn part of a long thread: the cards near the view and a margin either side, between two
// spacers that stand in for the rest at their measured (or, never drawn, estimated) heights. A
// small scroll draws nothing new; the window moves once the view nears the edge of what is drawn.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { cardSizes, createHeightMemory, type HeightMemory } from '../model/card-heights.ts';
import type { Anchor } from '../model/follow.ts';
import { cachedEstimator, type Typography } from '../model/height-estimate.ts';
import type { PlacedObject } from '../model/thread-layout.ts';
import { covers, spacers, stackOffsets, tailWindow, windowFor, type CardRange, type ViewBand } from '../model/thread-window.ts';

/** Where the view stands: at the thread's end, on a card it holds, or at a plain offset. */
export type ViewPosition = { at: 'end' } | { at: 'anchor'; anchor: Anchor } | { at: 'offset'; top: number };

const DEFAULT_TYPOGRAPHY: Typography = { userSize: 15, assistantSize: 15, lineHeight: 1.4 };

/**
 * Drawn beyond the view on each side. The window moves once a quarter of it has been scrolled
 * into, so that each move draws about one card, not a screenful.
 */
const overscanFor = (height: number) => Math.max(480, height);
const SPARE = 0.75;

function typographyOf(element: HTMLElement | null): Typography {
  if (!element) return DEFAULT_TYPOGRAPHY;
  const style = getComputedStyle(element);
  const number = (name: string, fallback: number) => {
    const value = Number.parseFloat(style.getPropertyValue(name));
    return Number.isFinite(value) && value > 0 ? value : fallback;
  };
  return {
    userSize: number('--user-size', DEFAULT_TYPOGRAPHY.userSize),
    assistantSize: number('--assistant-size', DEFAULT_TYPOGRAPHY.assistantSize),
    lineHeight: number('--thread-line-height', DEFAULT_TYPOGRAPHY.lineHeight),
  };
}

const sameRange = (a: CardRange, b: CardRange) => a.start === b.start && a.end === b.end;

export interface ThreadWindow {
  drawn: readonly PlacedObject[];
  /**
   * False until the thread has been painted once: the first frame draws only the cards in view,
   * and the margin either side follows on the next.
   */
  warm: boolean;
  before: number;
  after: number;
  /** After a scroll: moves the window when the drawn cards no longer cover the view. */
  scrolled(scrollTop: number): void;
  /** Draws the cards for a view position now, before the caller reads the page. */
  showNow(position: ViewPosition): void;
  /** Keeps the window on the view position when the thread's cards change. */
  settle(position: ViewPosition): void;
  /** Where a card of the thread starts in the scroller, drawn or not; null when it is not there. */
  topOf(id: string): number | null;
  /** A drawn card's height as the page laid it out. */
  measured(element: HTMLElement, height: number): void;
}

export interface ThreadWindowInput {
  cards: readonly PlacedObject[];
  /** Space above the stack's first card inside the scroller. */
  stackTop: number;
  scroller: RefObject<HTMLDivElement | null>;
  initial: ViewPosition;
  heights?: HeightMemory | undefined;
}

export function useThreadWindow({ cards, stackTop, scroller, initial, heights: given }: ThreadWindowInput): ThreadWindow {
  const fallback = useMemo(createHeightMemory, []);
  const heights = given ?? fallback;
  const [typography, setTypography] = useState<Typography>(DEFAULT_TYPOGRAPHY);
  const [warm, setWarm] = useState(false);
  const warmNow = useRef(false);
  warmNow.current = warm;
  const estimate = useMemo(() => cachedEstimator(typography), [typography]);
  const latest = useRef({ cards, stackTop, estimate });
  latest.current = { cards, stackTop, estimate };
  const byId = useMemo(() => new Map(cards.map((card) => [card.object.id, card])), [cards]);

  const viewHeight = () => scroller.current?.clientHeight || (typeof window === 'undefined' ? 800 : window.innerHeight);
  const offsetsNow = useCallback(() => {
    const { cards: current, estimate: estimateNow } = latest.current;
    return stackOffsets(cardSizes(current, heights, estimateNow).sizes);
  }, [heights]);

  const bandFor = useCallback(
    (position: ViewPosition, offsets: Float64Array): ViewBand | null => {
      const height = viewHeight();
      const overscan = warmNow.current ? overscanFor(height) : 0;
      const total = offsets[offsets.length - 1] as number;
      if (position.at === 'end') return { top: total - height, height, overscan };
      if (position.at === 'offset') return { top: position.top - latest.current.stackTop, height, overscan };
      const index = latest.current.cards.findIndex((card) => card.object.id === position.anchor.id);
      if (index < 0) return null;
      return { top: (offsets[index] as number) - position.anchor.offset, height, overscan };
    },
    // viewHeight reads the scroller at call time.
    [],
  );

  const [range, setRange] = useState<CardRange>(() => {
    const offsets = offsetsNow();
    const band = bandFor(initial, offsets);
    return band ? windowFor(offsets, band) : tailWindow(offsets, viewHeight(), 0);
  });
  const current = useRef(range);
  current.current = range;

  const move = useCallback((next: CardRange, now: boolean) => {
    if (sameRange(next, current.current)) return;
    current.current = next;
    if (now) flushSync(() => setRange(next));
    else setRange(next);
  }, []);

  const place = useCallback(
    (position: ViewPosition, now: boolean, keepIfCovered: boolean) => {
      const offsets = offsetsNow();
      const band = bandFor(position, offsets) ?? bandFor({ at: 'offset', top: scroller.current?.scrollTop ?? 0 }, offsets);
      if (!band) return;
      if (keepIfCovered && covers(current.current, offsets, band, band.overscan * SPARE)) return;
      move(windowFor(offsets, band), now);
    },
    [offsetsNow, bandFor, move, scroller],
  );

  // The margin is drawn in the second frame's callback, once the first frame is up, and at once so
  // that the second frame paints it. A timer set from the first frame's callback ran ahead of what
  // else waited on that frame (WebKit runs timers before other tasks) and held it for the margin's
  // layout and paint as well.
  useEffect(() => {
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => flushSync(() => setWarm(true)));
    });
    return () => cancelAnimationFrame(frame);
  }, []);

  // The view's type sizes, for the estimates of cards never drawn.
  useLayoutEffect(() => {
    const read = typographyOf(scroller.current);
    setTypography((was) =>
      was.userSize === read.userSize && was.assistantSize === read.assistantSize && was.lineHeight === read.lineHeight ? was : read,
    );
  });

  const count = cards.length;
  const start = Math.min(range.start, Math.max(0, count - 1));
  const shown: CardRange = { start, end: Math.max(start, Math.min(range.end, count)) };
  // The spacers use the sizes known when drawing; a card measured since stands in at that height.
  const { before, after } = spacers(shown, offsetsNow());

  return {
    drawn: cards.slice(shown.start, shown.end),
    warm,
    before,
    after,
    scrolled: (scrollTop) => place({ at: 'offset', top: scrollTop }, false, true),
    showNow: (position) => place(position, true, true),
    settle: (position) => place(position, false, true),
    topOf(id) {
      const index = latest.current.cards.findIndex((card) => card.object.id === id);
      if (index < 0) return null;
      return latest.current.stackTop + (offsetsNow()[index] as number);
    },
    measured(element, height) {
      const card = byId.get(element.dataset.threadItem ?? '');
      if (card && !element.hidden) heights.record(card.object, card.width, height);
    },
  };
}
