// The thread: a scrolling lane of cards that follows the newest turn until the user scrolls
// away, then holds what the user was reading in place while cards above it change height. A
// short thread sits at the bottom, above the composer; while a reply runs, its top stays put.
// Only the cards near the view are drawn (thread-window.tsx); the rest stand in as spacers.
import { forwardRef, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useRef, useState } from 'react';
import {
  afterArrivals,
  afterScroll,
  afterUserInput,
  anchorAt,
  FOLLOW_SPRING,
  followAgain,
  RETURN_SPRING,
  scrollForAnchor,
  springSettled,
  springStep,
  type FollowState,
  type ItemBox,
  type SpringParams,
} from '../model/follow.ts';
import type { HeightMemory } from '../model/card-heights.ts';
import type { Lane } from '../model/placement.ts';
import type { PlacedObject } from '../model/thread-layout.ts';
import type { ConversationView } from '../model/view-memory.ts';
import { returnScroll } from '../model/view-memory.ts';
import { prefersReducedMotion } from '../platform/motion.browser.ts';
import { TurnCard } from '../turn-card/index.ts';
import { useThreadWindow, type ViewPosition } from './thread-window.tsx';
import './thread.css';

const SETTLE_MS = 900;

export interface ThreadHandle {
  /** Springs to the newest turn and follows again. */
  returnToLatest(): void;
  /** Stops following the newest turn. */
  hold(): void;
  jumpToStart(): void;
  jumpToEnd(): void;
  scrollItemIntoCentre(id: string): void;
  scrollTop(): number;
  /** Puts the scroll back where an overlay found it, as the thread's own move. */
  restoreScroll(top: number): void;
}

export interface ThreadProps {
  placed: readonly PlacedObject[];
  lane: Lane;
  anyReplyActive: boolean;
  /** A reply of this conversation is pending or streaming: the stack's top is frozen. */
  replyRunningHere: boolean;
  bottomReserve: number;
  isVisible(id: string): boolean;
  currentResultId: string | null;
  initialView: ConversationView;
  onViewChange(view: ConversationView): void;
  onScrollOffset(offset: number): void;
  onFollowChange(follow: FollowState): void;
  /** Turns (not display objects) in the thread, for the tail count. */
  turnCount: number;
  sceneOwner: string;
  scenePhase: string;
  /** The scene's owner blocks the lane: the thread is quieted and out of reach. */
  laneBlocked: boolean;
  /** Heights the cards were drawn at, kept across conversations while the page lives. */
  heights?: HeightMemory;
}

function boxesOf(lane: HTMLElement): ItemBox[] {
  const boxes: ItemBox[] = [];
  for (const element of lane.querySelectorAll<HTMLElement>(':scope > [data-thread-item]')) {
    if (element.hidden) continue;
    boxes.push({ id: element.dataset.threadItem as string, top: element.offsetTop, height: element.offsetHeight });
  }
  return boxes;
}

/**
 * A card's height as laid out, fractions included: a spacer summed from rounded heights is off by
 * a fraction of a pixel for each card it stands in for, and when the cards it stood in for are
 * drawn the whole view moves by that much and is painted again.
 */
function layoutHeight(entry: ResizeObserverEntry): number {
  const box = entry.borderBoxSize?.[0];
  return box ? box.blockSize : (entry.target as HTMLElement).offsetHeight;
}

/** How far from its end a return to the latest turn jumps before it springs the rest of the way. */
const RETURN_JUMP_VIEWS = 2;

function initialPosition(view: ConversationView): ViewPosition {
  if (view.follow.mode === 'following') return { at: 'end' };
  return view.anchor ? { at: 'anchor', anchor: view.anchor } : { at: 'offset', top: view.scrollTop };
}

export const Thread = forwardRef<ThreadHandle, ThreadProps>(function Thread(props, ref) {
  const scroller = useRef<HTMLDivElement>(null);
  const laneRef = useRef<HTMLDivElement>(null);
  const follow = useRef<FollowState>(props.initialView.follow);
  const anchor = useRef(props.initialView.anchor);
  const spring = useRef<{ frame: number; target: 'bottom' | number; params: SpringParams } | null>(null);
  // Where the thread itself last put the scroll offset: a scroll event that lands there is its own.
  const placedAt = useRef<number | null>(null);
  const [frozenTop, setFrozenTop] = useState<number | null>(null);
  const turnCount = useRef(props.turnCount);
  const latestTurns = useRef(props.turnCount);
  latestTurns.current = props.turnCount;
  const followedTurns = useRef(props.turnCount);
  const runningHere = useRef(props.replyRunningHere);
  runningHere.current = props.replyRunningHere;
  const { onFollowChange, onViewChange, onScrollOffset } = props;

  // A search draws only its results; the window is drawn from them. Any other hiding (the focus
  // or the reel showing only their subject, a message still flying to its place) keeps the cards
  // in the window, hidden: the reading position and the card that had the focus are there when
  // they close, and a flight finds the row it copies and lands on.
  const searchOnly = props.sceneOwner === 'search';
  const shownCards = searchOnly ? props.placed.filter((placed) => props.isVisible(placed.object.id)) : props.placed;
  const stackTop = frozenTop ?? props.lane.pad + 104;
  const win = useThreadWindow({ cards: shownCards, stackTop, scroller, initial: initialPosition(props.initialView), heights: props.heights });
  const windowRef = useRef(win);
  windowRef.current = win;

  const setFollow = useCallback(
    (next: FollowState) => {
      if (next === follow.current) return;
      follow.current = next;
      onFollowChange(next);
    },
    [onFollowChange],
  );

  const maxScroll = () => {
    const element = scroller.current;
    return element ? element.scrollHeight - element.clientHeight : 0;
  };

  const setScroll = (top: number) => {
    const element = scroller.current;
    if (!element) return;
    // Writing the offset it already has would still stop a smooth scroll under way.
    if (Math.abs(element.scrollTop - top) < 1 && top > 0 && top < maxScroll()) return;
    element.scrollTop = top;
    placedAt.current = element.scrollTop;
  };

  const stopSpring = () => {
    if (spring.current) cancelAnimationFrame(spring.current.frame);
    spring.current = null;
  };

  const springTo = useCallback((target: 'bottom' | number, params: SpringParams) => {
    const element = scroller.current;
    if (!element) return;
    const goal = () => (target === 'bottom' ? maxScroll() : target);
    if (prefersReducedMotion()) {
      stopSpring();
      setScroll(goal());
      return;
    }
    if (spring.current) {
      spring.current.target = target;
      return;
    }
    let state = { position: element.scrollTop, velocity: 0 };
    let last = performance.now();
    const tick = (time: number) => {
      const dt = Math.min(0.05, (time - last) / 1000);
      last = time;
      state = springStep(state, goal(), spring.current?.params ?? params, dt);
      setScroll(state.position);
      if (springSettled(state, goal())) {
        setScroll(goal());
        spring.current = null;
        return;
      }
      if (spring.current) spring.current.frame = requestAnimationFrame(tick);
    };
    spring.current = { frame: requestAnimationFrame(tick), target, params };
  }, []);

  const remember = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    onViewChange({ scrollTop: element.scrollTop, follow: follow.current, anchor: anchor.current });
  }, [onViewChange]);

  /** A held thread puts what it holds back where it stood; true when it could. */
  const keepAnchor = () => {
    const lane = laneRef.current;
    const held = anchor.current;
    if (!lane || !held || spring.current) return false;
    const box = boxesOf(lane).find((candidate) => candidate.id === held.id);
    if (box) setScroll(scrollForAnchor(held, box.top, maxScroll()));
    return box !== undefined;
  };

  const position = (): ViewPosition => {
    if (follow.current.mode === 'following') return { at: 'end' };
    return anchor.current ? { at: 'anchor', anchor: anchor.current } : { at: 'offset', top: scroller.current?.scrollTop ?? 0 };
  };

  // Back in a conversation: a held thread returns to what was being read, a following one to its end.
  useLayoutEffect(() => {
    const element = scroller.current;
    const lane = laneRef.current;
    if (!element || !lane) return;
    const view = props.initialView;
    const top = view.anchor ? (boxesOf(lane).find((box) => box.id === view.anchor?.id)?.top ?? null) : null;
    setScroll(returnScroll(view, top, maxScroll()));
    onScrollOffset(element.scrollTop);
    return () => remember();
    // Only on mount: the thread is keyed by conversation.
  }, []);

  // The top of a short thread is frozen from the moment a reply of this conversation starts: at
  // its first card drawn, or, in a thread with none yet, when the message lands. With cards above
  // the drawn window the stack starts at the upper spacer. It is let go while rendering, not in an
  // effect, so the reply's final render is one commit.
  if (!props.replyRunningHere && frozenTop !== null) setFrozenTop(null);
  useLayoutEffect(() => {
    if (!props.replyRunningHere) return;
    const lane = laneRef.current;
    const first = win.before > 0 ? (lane?.firstElementChild as HTMLElement | null | undefined) : lane?.querySelector<HTMLElement>(':scope > [data-thread-item]:not([hidden])');
    setFrozenTop((current) => current ?? (first ? first.offsetTop : null));
  });

  // The cards changed (a turn arrived, a search filtered them), or the first frame is painted and
  // the margins follow: the window follows the view.
  useLayoutEffect(() => {
    windowRef.current.settle(position());
  }, [win.warm, props.placed, shownCards.length, shownCards[0]?.object.id, shownCards[shownCards.length - 1]?.object.id]);

  // Cards newly drawn above what is held have their real heights now, not the estimates the
  // spacer used: the held card goes back where it stood before anything is painted.
  useLayoutEffect(() => {
    if (follow.current.mode === 'held') keepAnchor();
  }, [win.drawn[0]?.object.id, win.drawn.length]);

  // Content changed height: follow the end, or keep the anchor where it stood.
  useEffect(() => {
    const lane = laneRef.current;
    if (!lane) return;
    const mountedAt = performance.now();
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) {
        const element = entry.target as HTMLElement;
        if (element.dataset.threadItem !== undefined) windowRef.current.measured(element, layoutHeight(entry));
      }
      if (follow.current.mode === 'following') {
        // New turns and a reply being written spring the thread to its end; a picture or font that
        // finished loading is not new content, and the thread simply stays at its end.
        const grewByContent = latestTurns.current !== followedTurns.current || runningHere.current;
        followedTurns.current = latestTurns.current;
        if (!grewByContent || performance.now() - mountedAt < SETTLE_MS) {
          if (!spring.current) setScroll(maxScroll());
        } else springTo('bottom', FOLLOW_SPRING);
        return;
      }
      keepAnchor();
    });
    observer.observe(lane);
    for (const child of lane.children) observer.observe(child);
    // Cards come and go as the window moves: only the drawn ones are watched.
    const mutations = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.removedNodes) if (node instanceof Element) observer.unobserve(node);
        for (const node of record.addedNodes) if (node instanceof Element) observer.observe(node);
      }
    });
    mutations.observe(lane, { childList: true });
    return () => {
      observer.disconnect();
      mutations.disconnect();
    };
  }, [springTo]);

  // Turns that arrive while the thread is held add to the tail count.
  useEffect(() => {
    const added = props.turnCount - turnCount.current;
    turnCount.current = props.turnCount;
    if (added > 0) setFollow(afterArrivals(follow.current, added));
  }, [props.turnCount, setFollow]);

  useEffect(() => () => stopSpring(), []);

  const onScroll = () => {
    const element = scroller.current;
    const lane = laneRef.current;
    if (!element || !lane) return;
    windowRef.current.scrolled(element.scrollTop);
    onScrollOffset(element.scrollTop);
    const wasProgrammatic = placedAt.current !== null && Math.abs(element.scrollTop - placedAt.current) < 1;
    placedAt.current = null;
    if (spring.current && wasProgrammatic) return;
    const distance = element.scrollHeight - element.clientHeight - element.scrollTop;
    const next = afterScroll(follow.current, distance);
    // The thread's own scroll never holds it: cards drawn above the end since it scrolled there
    // (the window widening, say) only mean it has further to go.
    if (wasProgrammatic && follow.current.mode === 'following' && next.mode === 'held') {
      setScroll(maxScroll());
      return;
    }
    setFollow(next);
    if (!wasProgrammatic || follow.current.mode === 'held') anchor.current = anchorAt(boxesOf(lane), element.scrollTop);
  };

  const onUserInput = () => {
    if (spring.current) stopSpring();
    setFollow(afterUserInput(follow.current));
    const element = scroller.current;
    const lane = laneRef.current;
    if (element && lane) anchor.current = anchorAt(boxesOf(lane), element.scrollTop);
  };

  /** Draws the cards at `top` and scrolls there at once, holding the card at the view's top. */
  const jumpTo = (top: number | 'end') => {
    stopSpring();
    windowRef.current.showNow(top === 'end' ? { at: 'end' } : { at: 'offset', top });
    setScroll(top === 'end' ? maxScroll() : top);
    const element = scroller.current;
    const lane = laneRef.current;
    if (element && lane) anchor.current = anchorAt(boxesOf(lane), element.scrollTop);
  };

  const rowOf = (id: string) => laneRef.current?.querySelector<HTMLElement>(`:scope > [data-thread-item="${CSS.escape(id)}"]`) ?? null;

  useImperativeHandle(
    ref,
    () => ({
      returnToLatest() {
        setFollow(followAgain());
        const element = scroller.current;
        // From far up, the thread jumps to near its end and springs the rest, drawing only that.
        if (element && maxScroll() - element.scrollTop > RETURN_JUMP_VIEWS * element.clientHeight) {
          jumpTo('end');
          setScroll(maxScroll() - element.clientHeight);
        }
        springTo('bottom', RETURN_SPRING);
      },
      hold() {
        stopSpring();
        setFollow(afterUserInput(follow.current));
      },
      jumpToStart() {
        setFollow({ ...afterUserInput(follow.current) });
        jumpTo(0);
      },
      jumpToEnd() {
        setFollow(followAgain());
        jumpTo('end');
      },
      scrollItemIntoCentre(id) {
        const element = scroller.current;
        if (!element) return;
        stopSpring();
        setFollow(afterUserInput(follow.current));
        const centred = (item: HTMLElement) => Math.max(0, item.offsetTop - (element.clientHeight - item.offsetHeight) / 2);
        const smooth = !prefersReducedMotion();
        let item = rowOf(id);
        if (!item) {
          // A card far away is not drawn: draw the cards around it, jump to just short of it and
          // let the last stretch scroll smoothly, over cards that are drawn.
          const top = windowRef.current.topOf(id);
          if (top === null) return;
          jumpTo(Math.max(0, top - element.clientHeight / 2));
          item = rowOf(id);
          if (!item) return;
          const target = centred(item);
          const lead = smooth ? Math.sign(element.scrollTop - target || 1) * element.clientHeight * 0.3 : 0;
          setScroll(target + lead);
          const lane = laneRef.current;
          if (lane) anchor.current = anchorAt(boxesOf(lane), element.scrollTop);
        }
        element.scrollTo({ top: centred(item), behavior: smooth ? 'smooth' : 'auto' });
      },
      scrollTop: () => scroller.current?.scrollTop ?? 0,
      restoreScroll(top) {
        stopSpring();
        windowRef.current.showNow({ at: 'offset', top });
        setScroll(Math.min(top, maxScroll()));
      },
    }),
    [setFollow, springTo],
  );

  const laneStyle = {
    left: `${props.lane.pad}px`,
    width: `${props.lane.width}px`,
    paddingTop: `${stackTop}px`,
    paddingBottom: `${props.bottomReserve}px`,
    justifyContent: frozenTop === null ? 'flex-end' : 'flex-start',
  };

  return (
    <div
      ref={scroller}
      className="thread"
      data-conversation-scene-owner={props.sceneOwner}
      data-conversation-scene-phase={props.scenePhase}
      data-blocked={props.laneBlocked ? 'true' : undefined}
      aria-hidden={props.laneBlocked || undefined}
      onScroll={onScroll}
      onWheel={onUserInput}
      onTouchMove={onUserInput}
      onPointerDown={onUserInput}
    >
      <div ref={laneRef} className="thread__lane" style={laneStyle}>
        <div className="thread__spacer" aria-hidden="true" style={{ height: `${win.before}px` }} />
        {win.drawn.map((placed) => (
          <TurnCard
            key={placed.object.id}
            object={placed.object}
            side={placed.side}
            width={placed.width}
            x={placed.x}
            gapAfter={placed.gapAfter}
            anyReplyActive={props.anyReplyActive}
            visible={searchOnly || props.isVisible(placed.object.id)}
            current={placed.object.id === props.currentResultId}
          />
        ))}
        <div className="thread__spacer" aria-hidden="true" style={{ height: `${win.after}px` }} />
      </div>
    </div>
  );
});
