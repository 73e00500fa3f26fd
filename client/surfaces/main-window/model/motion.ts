// An animated value as a record: where it started, where it goes, when and how. The view model
// writes one when something starts moving; a view samples it once per display frame. Reduced
// motion makes every duration zero, so the record is at its end the moment it is made.
import { clamp } from './geometry.ts';

/** 'follow': an exponential approach with a 85 ms time constant, for a value chasing a gesture. */
export type Easing = 'linear' | 'ease-out' | 'spring' | 'follow';

export const FOLLOW_TIME_CONSTANT_MS = 85;

export interface Motion {
  from: number;
  to: number;
  startedAt: number;
  durationMs: number;
  easing: Easing;
}

export const still = (value: number): Motion => ({ from: value, to: value, startedAt: 0, durationMs: 0, easing: 'linear' });

/** The tab strip's spring; settles (to within 0.1%) in about 520 ms. */
const SPRING = { stiffness: 220, damping: 26, mass: 1 };
export const SPRING_SETTLE_MS = 520;

/** A damped spring from 0 to 1 at `t` seconds, for an underdamped or critically damped spring. */
export function springProgress(t: number, spring = SPRING): number {
  const omega = Math.sqrt(spring.stiffness / spring.mass);
  const zeta = spring.damping / (2 * Math.sqrt(spring.stiffness * spring.mass));
  if (zeta >= 1) return 1 - (1 + omega * t) * Math.exp(-omega * t);
  const damped = omega * Math.sqrt(1 - zeta * zeta);
  const decay = Math.exp(-zeta * omega * t);
  return 1 - decay * (Math.cos(damped * t) + ((zeta * omega) / damped) * Math.sin(damped * t));
}

/** Cubic ease-out. */
export const easeOut = (t: number): number => 1 - (1 - t) ** 3;

export function progressAt(motion: Motion, now: number): number {
  if (motion.durationMs <= 0) return 1;
  const t = clamp((now - motion.startedAt) / motion.durationMs, 0, 1);
  if (t >= 1) return 1;
  switch (motion.easing) {
    case 'linear':
      return t;
    case 'ease-out':
      return easeOut(t);
    case 'spring':
      return springProgress((t * motion.durationMs) / 1000);
    case 'follow':
      return 1 - Math.exp(-(t * motion.durationMs) / FOLLOW_TIME_CONSTANT_MS);
  }
}

export function valueAt(motion: Motion, now: number): number {
  return motion.from + (motion.to - motion.from) * progressAt(motion, now);
}

export function isMoving(motion: Motion, now: number): boolean {
  return motion.durationMs > 0 && now < motion.startedAt + motion.durationMs && motion.from !== motion.to;
}

/** A new motion from wherever `current` is now to `to`. */
export function moveTo(current: Motion, to: number, now: number, durationMs: number, easing: Easing): Motion {
  return { from: valueAt(current, now), to, startedAt: now, durationMs: Math.max(0, durationMs), easing };
}

/** Ends a motion where it was heading. */
export const settle = (motion: Motion): Motion => still(motion.to);
