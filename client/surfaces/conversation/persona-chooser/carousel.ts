// The persona carousel's motion, without a DOM: where the strip stands (in pixels, 0 being the
// first persona centred), how a wheel, a drag and a fling move it, and the spring that brings it
// to rest on a slot. The view feeds it input and frames and draws what it says.
import { springStep, type SpringParams } from '../model/follow.ts';

export const SLOT_WIDTH = 176;
export const WHEEL_FACTOR = 0.46;
export const WHEEL_LINE_PX = 16;
/** A wheel that stops for this long lets the strip settle on the nearest slot. */
export const WHEEL_SNAP_MS = 140;
export const DRAG_THRESHOLD_PX = 10;
/** A released drag travels on as far as this much of its velocity would carry it. */
export const FLING_MS = 170;
/** Past either end the strip follows a drag at this fraction, then springs back. */
export const EDGE_RESISTANCE = 0.32;
/** Velocity is read over the pointer's last moves within this window. */
const VELOCITY_WINDOW_MS = 90;

export const SNAP_SPRING: SpringParams = Object.freeze({ stiffness: 320, damping: 34, mass: 1 });

export interface CarouselState {
  count: number;
  /** Pixels from the first slot's centre to the strip's centre line. */
  offset: number;
  /** Pixels per second, positive towards later personas. */
  velocity: number;
  /** The slot the strip is springing to, or null while it is held or scrubbed. */
  target: number | null;
}

const clampIndex = (count: number, index: number): number => Math.min(Math.max(0, count - 1), Math.max(0, index));

export const maxOffset = (count: number): number => Math.max(0, count - 1) * SLOT_WIDTH;

export function carouselAt(count: number, index: number): CarouselState {
  const slot = clampIndex(count, index);
  return { count, offset: slot * SLOT_WIDTH, velocity: 0, target: null };
}

/** The slot nearest the centre line: the persona that Enter would choose. */
export function centredIndex(state: CarouselState): number {
  return clampIndex(state.count, Math.round(state.offset / SLOT_WIDTH));
}

/** How far slot `index` stands from the centre line, in slots (negative: to the left). */
export function slotDistance(state: CarouselState, index: number): number {
  return index - state.offset / SLOT_WIDTH;
}

/** A wheel event's travel in pixels along the strip, from its dominant axis and its unit. */
export function wheelPixels(event: { deltaX: number; deltaY: number; deltaMode: number }, windowHeight: number): number {
  const delta = Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
  if (event.deltaMode === 1) return delta * WHEEL_LINE_PX;
  if (event.deltaMode === 2) return delta * Math.max(320, 0.72 * windowHeight);
  return delta;
}

/** A wheel moves the strip directly, within its ends; the snap comes after a pause. */
export function wheel(state: CarouselState, pixels: number): CarouselState {
  const offset = Math.min(maxOffset(state.count), Math.max(0, state.offset + pixels * WHEEL_FACTOR));
  return { ...state, offset, velocity: 0, target: null };
}

/** Springs to the slot nearest the centre line. */
export function settle(state: CarouselState): CarouselState {
  return { ...state, target: centredIndex(state) };
}

/** Springs to a slot (a key, a step button, a tap on a side card). */
export function stepTo(state: CarouselState, index: number): CarouselState {
  return { ...state, target: clampIndex(state.count, index) };
}

/** Where a drag that started at `startOffset` and has moved `dx` pixels puts the strip. */
export function scrub(state: CarouselState, startOffset: number, dx: number): CarouselState {
  let offset = startOffset - dx;
  const max = maxOffset(state.count);
  if (offset < 0) offset *= EDGE_RESISTANCE;
  else if (offset > max) offset = max + (offset - max) * EDGE_RESISTANCE;
  return { ...state, offset, velocity: 0, target: null };
}

/**
 * A released drag: the strip carries on as far as FLING_MS of its velocity would take it and comes
 * to rest on the slot nearest that point, keeping its velocity as the spring's start.
 */
export function fling(state: CarouselState, velocity: number): CarouselState {
  const projected = state.offset + (velocity * FLING_MS) / 1000;
  return { ...state, velocity, target: clampIndex(state.count, Math.round(projected / SLOT_WIDTH)) };
}

/** One display frame of the spring; a strip without a target stays where it is. */
export function advance(state: CarouselState, dtSeconds: number, reducedMotion: boolean): CarouselState {
  if (state.target === null) return state;
  const goal = state.target * SLOT_WIDTH;
  if (reducedMotion) return { ...state, offset: goal, velocity: 0, target: null };
  const next = springStep({ position: state.offset, velocity: state.velocity }, goal, SNAP_SPRING, dtSeconds);
  if (Math.abs(next.position - goal) < 0.5 && Math.abs(next.velocity) < 8) return { ...state, offset: goal, velocity: 0, target: null };
  return { ...state, offset: next.position, velocity: next.velocity };
}

export const isMoving = (state: CarouselState): boolean => state.target !== null;

/** A pointer press on the strip: it scrubs once it has moved past the threshold, else it is a tap. */
export interface DragGesture {
  startX: number;
  startOffset: number;
  scrubbing: boolean;
  samples: { x: number; time: number }[];
}

export function pressAt(x: number, time: number, state: CarouselState): DragGesture {
  return { startX: x, startOffset: state.offset, scrubbing: false, samples: [{ x, time }] };
}

export function moveTo(gesture: DragGesture, x: number, time: number): DragGesture {
  const samples = [...gesture.samples, { x, time }].filter((sample) => time - sample.time <= VELOCITY_WINDOW_MS);
  const scrubbing = gesture.scrubbing || Math.abs(x - gesture.startX) > DRAG_THRESHOLD_PX;
  return { ...gesture, scrubbing, samples };
}

/** The strip's velocity at release, in pixels per second: the pointer's, reversed. */
export function releaseVelocity(gesture: DragGesture, time: number): number {
  const recent = gesture.samples.filter((sample) => time - sample.time <= VELOCITY_WINDOW_MS);
  const first = recent[0];
  const last = recent[recent.length - 1];
  if (!first || !last || last.time - first.time < 1) return 0;
  return -((last.x - first.x) / (last.time - first.time)) * 1000;
}
