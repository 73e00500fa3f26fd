import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pageTimers } from '../../../boards/save-scheduler.ts';
import { createFlightModel, flightDurationMs, LAUNCH_TIMEOUT_MS, SETTLE_MS } from './flight.ts';
import { planFlight } from './flight-path.ts';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(reduced = false) {
  const settled: string[] = [];
  const model = createFlightModel({ timers: pageTimers, reducedMotion: () => reduced, onSettled: (id) => settled.push(id) });
  return { model, settled };
}

const items = [
  { id: 'turn-0', turnId: 'turn-0' },
  { id: 'turn-1', turnId: 'turn-1', parentTurnId: 'turn-0' },
  { id: 'turn-2', turnId: 'turn-2', parentTurnId: 'turn-1' },
];

describe('the send flight', () => {
  it('moves for the launched duration, settles, then lets queued sends go', () => {
    const { model, settled } = setup();
    expect(model.hold('chat-a', 'turn-1')).toBe(true);
    expect(model.placingTurnId('chat-a')).toBe('turn-1');
    expect(model.placingTurnId('chat-b')).toBe(null);
    // The sent turn and the reply to it take no room while moving; other turns do.
    expect([...model.heldTurnIds(items)]).toEqual(['turn-1', 'turn-2']);

    model.launch(380);
    vi.advanceTimersByTime(379);
    expect(model.getSnapshot()).toMatchObject({ phase: 'moving', durationMs: 380 });
    vi.advanceTimersByTime(1);
    expect(model.getSnapshot()?.phase).toBe('settling');
    expect(model.heldTurnIds(items).size).toBe(0);
    // Still being placed while it settles: a send now still waits its turn.
    expect(model.placingTurnId('chat-a')).toBe('turn-1');
    expect(settled).toEqual([]);
    vi.advanceTimersByTime(SETTLE_MS);
    expect(model.getSnapshot()).toBe(null);
    expect(settled).toEqual(['chat-a']);
  });

  it.each([
    ['a stop or a change of conversation lands it at once', (model: ReturnType<typeof setup>['model']) => model.land()],
    ['a flight the view never launched lands by itself', () => vi.advanceTimersByTime(LAUNCH_TIMEOUT_MS)],
    ['a path with no length lands at once', (model: ReturnType<typeof setup>['model']) => model.launch(0)],
  ])('%s, and a late timer changes nothing', (_, end) => {
    const { model, settled } = setup();
    model.hold('chat-a', 'turn-1');
    end(model);
    expect(model.getSnapshot()).toBe(null);
    expect(settled).toEqual(['chat-a']);
    vi.advanceTimersByTime(2000);
    expect(settled).toEqual(['chat-a']);
  });

  it('a second message lands the first before it flies; reduced motion holds nothing', () => {
    const { model, settled } = setup();
    model.hold('chat-a', 'turn-1');
    model.launch(400);
    model.hold('chat-a', 'turn-2');
    expect(settled).toEqual(['chat-a']);
    expect(model.placingTurnId('chat-a')).toBe('turn-2');

    const reduced = setup(true);
    expect(reduced.model.hold('chat-a', 'turn-1')).toBe(false);
    expect(reduced.model.getSnapshot()).toBe(null);
    expect(reduced.settled).toEqual([]);
  });
});

describe('the flight path', () => {
  it('starts on the composer text and ends on the card, within 300..450 ms growing with distance', () => {
    const plan = planFlight({ x: 300, y: 640 }, { x: 700, y: 420 }, 86);
    expect(plan.card.at(0)?.transform).toBe('translate(-400px, 220px) scale(0.97)');
    expect(plan.card.at(-1)?.transform).toBe('translate(0px, 0px) scale(1)');
    expect(plan.lane).toEqual([{ transform: 'translateY(0px)' }, { transform: 'translateY(-86px)' }]);
    expect(plan.durationMs).toBe(flightDurationMs(Math.hypot(400, 220)));
    const durations = [0, 120, 300, 600, 2000].map(flightDurationMs);
    expect(durations).toEqual([...durations].sort((a, b) => a - b));
    expect(durations[0]).toBe(300);
    expect(durations.at(-1)).toBe(450);
  });

  it('leaves the thread where it is when the message needs no new room', () => {
    expect(planFlight({ x: 0, y: 0 }, { x: 0, y: -200 }, 0.2).lane).toBe(null);
  });
});
