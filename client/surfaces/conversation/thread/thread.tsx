// The thread: a scrolling lane of cards that follows the newest turn until the user scrolls
// away, then holds what the user was reading in place while cards above it change height. A
// short thread sits at the bottom, above the composer; while a reply runs, its top stays put.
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
import type { Lane } from '../model/placement.ts';
import type { PlacedObject } from '../model/thread-layout.ts';
import type { ConversationView } from '../model/view-memory.ts';
import { returnScroll } from '../model/view-memory.ts';
import { prefersReducedMotion } from '../platform/motion.browser.ts';
import { TurnCard } from '../turn-card/index.ts';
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
}

function boxesOf(lane: HTMLElement): ItemBox[] {
  const boxes: ItemBox[] = [];
  for (const element of lane.querySelectorAll<HTMLElement>(':scope > [data-thread-item]')) {
    if (element.hidden) continue;
    boxes.push({ id: element.dataset.threadItem as string, top: element.offsetTop, height: element.offsetHeight });
  }
  return boxes;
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

  // The top of a short thread is frozen from the moment a reply of this conversation starts. It
  // is let go while rendering, not in an effect, so the reply's final render is one commit.
  if (!props.replyRunningHere && frozenTop !== null) setFrozenTop(null);
  useLayoutEffect(() => {
    if (!props.replyRunningHere) return;
    const first = laneRef.current?.querySelector<HTMLElement>(':scope > [data-thread-item]');
    setFrozenTop((current) => current ?? (first ? first.offsetTop : null));
  }, [props.replyRunningHere]);

  // Content changed height: follow the end, or keep the anchor where it stood.
  useEffect(() => {
    const lane = laneRef.current;
    if (!lane) return;
    const mountedAt = performance.now();
    const observer = new ResizeObserver(() => {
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
      const held = anchor.current;
      if (!held || spring.current) return;
      const box = boxesOf(lane).find((candidate) => candidate.id === held.id);
      if (box) setScroll(scrollForAnchor(held, box.top, maxScroll()));
    });
    observer.observe(lane);
    for (const child of lane.children) observer.observe(child);
    const mutations = new MutationObserver(() => {
      for (const child of lane.children) observer.observe(child);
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
    onScrollOffset(element.scrollTop);
    const wasProgrammatic = placedAt.current !== null && Math.abs(element.scrollTop - placedAt.current) < 1;
    placedAt.current = null;
    if (spring.current && wasProgrammatic) return;
    const distance = element.scrollHeight - element.clientHeight - element.scrollTop;
    setFollow(afterScroll(follow.current, distance));
    if (!wasProgrammatic || follow.current.mode === 'held') anchor.current = anchorAt(boxesOf(lane), element.scrollTop);
  };

  const onUserInput = () => {
    if (spring.current) stopSpring();
    setFollow(afterUserInput(follow.current));
    const element = scroller.current;
    const lane = laneRef.current;
    if (element && lane) anchor.current = anchorAt(boxesOf(lane), element.scrollTop);
  };

  useImperativeHandle(
    ref,
    () => ({
      returnToLatest() {
        setFollow(followAgain());
        springTo('bottom', RETURN_SPRING);
      },
      hold() {
        stopSpring();
        setFollow(afterUserInput(follow.current));
      },
      jumpToStart() {
        stopSpring();
        setScroll(0);
        setFollow({ ...afterUserInput(follow.current) });
        anchor.current = laneRef.current ? anchorAt(boxesOf(laneRef.current), 0) : null;
      },
      jumpToEnd() {
        stopSpring();
        setFollow(followAgain());
        setScroll(maxScroll());
      },
      scrollItemIntoCentre(id) {
        const element = scroller.current;
        const item = laneRef.current?.querySelector<HTMLElement>(`:scope > [data-thread-item="${CSS.escape(id)}"]`);
        if (!element || !item) return;
        stopSpring();
        setFollow(afterUserInput(follow.current));
        const top = item.offsetTop - (element.clientHeight - item.offsetHeight) / 2;
        element.scrollTo({ top: Math.max(0, top), behavior: prefersReducedMotion() ? 'auto' : 'smooth' });
      },
      scrollTop: () => scroller.current?.scrollTop ?? 0,
    }),
    [setFollow, springTo],
  );

  const laneStyle = {
    left: `${props.lane.pad}px`,
    width: `${props.lane.width}px`,
    paddingTop: `${frozenTop ?? props.lane.pad + 104}px`,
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
        {props.placed.map((placed) => (
          <TurnCard
            key={placed.object.id}
            object={placed.object}
            side={placed.side}
            width={placed.width}
            x={placed.x}
            gapAfter={placed.gapAfter}
            anyReplyActive={props.anyReplyActive}
            visible={props.isVisible(placed.object.id)}
            current={placed.object.id === props.currentResultId}
          />
        ))}
      </div>
    </div>
  );
});
