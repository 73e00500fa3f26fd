// The sent message's trip from the composer to the thread. The surface sends through `send`,
// which notes where the text stood, lets the reply controller take the message (its reply is
// requested at once) and then holds the new turn for the flight; the layer draws the trip with a
// still copy of the card, while the real card waits, taking no room, until it lands.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { VerevuruzItem } from '../../../model/workspace.ts';
import { pageTimers, prefersReducedMotion } from '../platform/motion.browser.ts';
import { createFlightModel, SETTLE_MS, type Flight, type FlightModel } from './flight.ts';
import { planFlight, type Point } from './flight-path.ts';
import { cardTextOrigin, composerTextOrigin, copyRows, measureLanding, type Landing } from './flight-view.browser.ts';
import './send-flight.css';

/** How long a send waits for its turn to reach the thread before it lands without a flight. */
const TRIP_START_WAIT_MS = 300;

export interface SendFlightOptions {
  conversationId: string;
  items(): readonly VerevuruzItem[];
  /** The composer's text field, where the flight starts. */
  field(): HTMLElement | null;
  /** Queued sends of that conversation may go now. */
  onSettled(conversationId: string): void;
  /** How the flight's news reaches the view (with a streaming reply's frame, not in a commit of its own). */
  deliver?(notify: () => void): void;
}

export interface SendFlight {
  model: FlightModel;
  flight: Flight | null;
  /** Runs the send and flies the message it added, if it added one. */
  send(run: () => void): void;
  /** The turns that take no room yet: the one flying and the reply to it. */
  heldTurnIds(): ReadonlySet<string>;
  /** Where the text stood in the composer when the flying message was sent. */
  source: RefObject<Point | null>;
  layer: RefObject<HTMLDivElement | null>;
}

export function useSendFlight(options: SendFlightOptions): SendFlight {
  const latest = useRef(options);
  latest.current = options;
  const model = useMemo(
    () => createFlightModel({ timers: pageTimers, reducedMotion: prefersReducedMotion, onSettled: (id) => latest.current.onSettled(id) }),
    [],
  );
  useEffect(() => () => model.dispose(), [model]);
  const subscribe = useCallback(
    (listener: () => void) => model.subscribe(() => (latest.current.deliver ? latest.current.deliver(listener) : listener())),
    [model],
  );
  const flight = useSyncExternalStore(subscribe, model.getSnapshot);
  const source = useRef<Point | null>(null);
  const layer = useRef<HTMLDivElement>(null);
  const { conversationId } = options;

  // Another conversation shown: the message is already in its place there; only its trip ends.
  useEffect(() => () => model.land(), [model, conversationId]);

  return useMemo(
    () => ({
      model,
      flight,
      source,
      layer,
      send(run) {
        const { conversationId: id, items, field } = latest.current;
        const element = field();
        const from = element && layer.current ? composerTextOrigin(element, layer.current) : null;
        const before = new Set(items().map((item) => item.id));
        run();
        // The controller adds the user's item at once; a message it queued or refused adds none.
        const added = items().find((item) => item.workspaceId === id && item.authorRole === 'patient' && !before.has(item.id));
        if (!added || !from) return;
        source.current = from;
        model.hold(id, added.turnId ?? added.id);
      },
      heldTurnIds: () => model.heldTurnIds(latest.current.items()),
    }),
    [model, flight],
  );
}

interface Trip {
  turnId: string;
  /** The first of the sent turn's rows, where the copy's first card lands. */
  firstId: string;
  group: HTMLElement;
  frame: number;
  scroller: HTMLElement;
  lane: HTMLElement;
  laneMotion: Animation | null;
  landing: Landing | null;
}

export interface SendFlightLayerProps {
  flight: SendFlight;
  objects: readonly ConversationObject[];
  /** Stops any scroll already running and puts the thread at its end, where the message goes. */
  settleThread(): void;
}

export function SendFlightLayer({ flight: sending, objects, settleThread }: SendFlightLayerProps) {
  const trip = useRef<Trip | null>(null);
  const latest = useRef({ objects, settleThread });
  latest.current = { objects, settleThread };
  const { flight, model, layer, source } = sending;

  // The sent turn reaches the thread with the board's next delivery, which may come a frame after
  // the send (while a reply streams, views take the board's news at display frames). Once seen,
  // the turn gone from the thread (a cleared temporary conversation) leaves nothing to fly; never
  // seen within a short wait, the message lands without a flight.
  const seen = useRef<string | null>(null);
  const [drawTick, setDrawTick] = useState(0);
  const present = flight !== null && objects.some((object) => object.conversationProjection.parentTurnId === flight.turnId);
  if (present && flight) seen.current = flight.turnId;
  useEffect(() => {
    if (flight && !present && seen.current === flight.turnId) model.land();
  }, [flight, model, present]);
  useEffect(() => {
    if (!flight || flight.phase === 'settling' || flight.durationMs > 0) return;
    const wait = setTimeout(() => {
      if (!trip.current) model.land();
    }, TRIP_START_WAIT_MS);
    return () => clearTimeout(wait);
  }, [flight, model]);

  useLayoutEffect(() => {
    const current = trip.current;
    if (!flight) {
      if (current) endTrip(current, true);
      trip.current = null;
      return;
    }
    if (current && current.turnId !== flight.turnId) {
      endTrip(current, true);
      trip.current = null;
    }
    if (flight.phase === 'settling') {
      if (trip.current) settleTrip(trip.current);
      return;
    }
    if (trip.current || flight.durationMs > 0 || !present) return;
    // The thread draws a new card when its window next follows the view, which may be the commit
    // after this one: the trip starts once the card's row is in the lane.
    if (!rowsDrawn(flight.turnId)) {
      const retry = requestAnimationFrame(() => setDrawTick((tick) => tick + 1));
      return () => cancelAnimationFrame(retry);
    }
    trip.current = beginTrip(flight.turnId);
    if (!trip.current) model.land();
  }, [flight, model, present, drawTick]);

  useEffect(
    () => () => {
      if (trip.current) endTrip(trip.current, false);
      trip.current = null;
    },
    [],
  );

  function rowsDrawn(turnId: string): boolean {
    const lane = layer.current?.parentElement?.querySelector<HTMLElement>('.thread .thread__lane') ?? null;
    const own = latest.current.objects.filter((object) => object.conversationProjection.parentTurnId === turnId);
    return lane !== null && own.some((object) => lane.querySelector(`:scope > [data-thread-item="${CSS.escape(object.id)}"]`) !== null);
  }

  function beginTrip(turnId: string): Trip | null {
    const host = layer.current;
    const from = source.current;
    const scroller = host?.parentElement?.querySelector<HTMLElement>('.thread') ?? null;
    const lane = scroller?.querySelector<HTMLElement>('.thread__lane') ?? null;
    if (!host || !from || !scroller || !lane) return null;
    const own = latest.current.objects.filter((object) => object.conversationProjection.parentTurnId === turnId);
    const heldTurns = sending.heldTurnIds();
    const held = new Set(latest.current.objects.filter((object) => heldTurns.has(object.conversationProjection.parentTurnId)).map((object) => object.id));
    const first = own[0];
    if (!first) return null;
    const group = copyRows(lane, new Set(own.map((object) => object.id)));
    if (group.childElementCount === 0) return null;
    // Drawn at once where the text stood, so the text never leaves the screen between frames.
    const laneBox = lane.getBoundingClientRect();
    const base = host.getBoundingClientRect();
    group.style.left = `${laneBox.left - base.left}px`;
    group.style.width = `${laneBox.width}px`;
    group.style.top = '0px';
    host.append(group);
    const resting = cardTextOrigin(group, host);
    group.style.transform = `translate(${from.x - resting.x}px, ${from.y - resting.y}px) scale(0.97)`;

    const next: Trip = { turnId, firstId: first.id, group, frame: 0, scroller, lane, laneMotion: null, landing: null };
    // The thread has taken this send's changes (its frozen top among them) by the next frame.
    next.frame = requestAnimationFrame(() => {
      next.frame = 0;
      latest.current.settleThread();
      const landing = measureLanding(scroller, lane, held, first.id, host);
      if (!landing) {
        model.land();
        return;
      }
      next.landing = landing;
      group.style.top = `${landing.rowTop}px`;
      group.style.transform = '';
      const plan = planFlight(from, cardTextOrigin(group, host), landing.laneShift);
      group.animate(plan.card, { duration: plan.durationMs, easing: plan.easing, fill: 'both' });
      if (plan.lane) next.laneMotion = lane.animate(plan.lane, { duration: plan.durationMs, easing: plan.easing, fill: 'forwards' });
      model.launch(plan.durationMs);
    });
    return next;
  }

  /**
   * The real card is back in the lane under the copy, which goes at once (a copy left behind would
   * trail its card once the thread springs on). When the thread changed meanwhile (a reply that was
   * written during the flight), the card is not quite where the copy stood: the lane glides the
   * rest of the way instead of jumping.
   */
  function settleTrip(current: Trip) {
    const copyTop = current.group.querySelector('.turn-card, article')?.getBoundingClientRect().top ?? null;
    placeThread(current);
    current.group.remove();
    const card = current.lane.querySelector(`:scope > [data-thread-item="${CSS.escape(current.firstId)}"] .turn-card, :scope > [data-thread-item="${CSS.escape(current.firstId)}"] article`);
    const offset = copyTop === null || !card ? 0 : copyTop - card.getBoundingClientRect().top;
    if (Math.abs(offset) >= 0.5) {
      current.lane.animate([{ transform: `translateY(${offset}px)` }, { transform: 'translateY(0px)' }], { duration: SETTLE_MS, easing: 'ease-out' });
    }
  }

  function placeThread(current: Trip) {
    if (!current.laneMotion) return;
    current.laneMotion.cancel();
    current.laneMotion = null;
    // By the distance measured at launch, from wherever the thread is now: a wheel turned during
    // the flight keeps its own part of the scroll.
    if (current.landing && current.scroller.isConnected) current.scroller.scrollTop += current.landing.scrollBy;
  }

  function endTrip(current: Trip, landed: boolean) {
    if (current.frame) cancelAnimationFrame(current.frame);
    if (landed) placeThread(current);
    else current.laneMotion?.cancel();
    current.group.remove();
  }

  return <div ref={layer} className="send-flight" aria-hidden="true" />;
}
