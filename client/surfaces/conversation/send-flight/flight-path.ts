// The path of a sent message: from where its text stood in the composer to where its text will
// stand in the thread, drawn as transforms of the card already laid out at its landing place (so
// nothing is laid out while it moves). The thread slides up by the room the message will take,
// on the same curve, so the two meet.
import { flightDurationMs } from './flight.ts';

export interface Point {
  x: number;
  y: number;
}

export interface FlightPlan {
  durationMs: number;
  easing: string;
  /** The flying card: from the composer's text to its place. */
  card: Keyframe[];
  /** The thread lane, making room above the composer; null when nothing has to move. */
  lane: Keyframe[] | null;
}

/** A quick lift and a soft landing with the slightest overshoot, as a thrown card settles. */
export const FLIGHT_EASING = 'cubic-bezier(0.22, 1.14, 0.36, 1)';

/**
 * `source` is the text's origin in the composer, `target` the same origin in the card at rest, in
 * one coordinate space; `laneShift` is how far the thread's cards move up once the message lands.
 */
export function planFlight(source: Point, target: Point, laneShift: number): FlightPlan {
  const dx = source.x - target.x;
  const dy = source.y - target.y;
  const durationMs = flightDurationMs(Math.hypot(dx, dy));
  // The card lifts off the field before it slides over to its side of the lane, so it travels on
  // a gentle curve instead of a straight diagonal, and grows to full size as it leaves.
  const card: Keyframe[] = [
    { offset: 0, transform: `translate(${round(dx)}px, ${round(dy)}px) scale(0.97)`, opacity: 0.85 },
    { offset: 0.3, transform: `translate(${round(dx * 0.75)}px, ${round(dy * 0.55)}px) scale(0.99)`, opacity: 1 },
    { offset: 1, transform: 'translate(0px, 0px) scale(1)', opacity: 1 },
  ];
  const shift = round(laneShift);
  const lane = Math.abs(shift) < 0.5 ? null : [{ transform: 'translateY(0px)' }, { transform: `translateY(${-shift}px)` }];
  return { durationMs, easing: FLIGHT_EASING, card, lane };
}

const round = (value: number) => Math.round(value * 100) / 100;
