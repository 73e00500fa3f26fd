// Follow and hold: the thread stays at its newest turn until the user scrolls away, and a held
// thread keeps what the user was reading in place while cards above it change height.

/** At this distance from the bottom or more the thread is held. */
export const HOLD_DISTANCE = 88;
/** The tail pill shows beyond this distance (beyond the hold distance once turns have arrived). */
export const TAIL_DISTANCE = 240;

export type FollowMode = 'following' | 'held';

export interface FollowState {
  mode: FollowMode;
  tailShown: boolean;
  /** Turns that arrived while held, since the pill appeared. */
  arrived: number;
}

export const initialFollow: FollowState = Object.freeze({ mode: 'following', tailShown: false, arrived: 0 });

export function afterScroll(state: FollowState, distanceToBottom: number): FollowState {
  const mode: FollowMode = distanceToBottom >= HOLD_DISTANCE ? 'held' : 'following';
  let { tailShown, arrived } = state;
  if (tailShown && distanceToBottom < HOLD_DISTANCE) {
    tailShown = false;
    arrived = 0;
  } else if (!tailShown && distanceToBottom > (arrived > 0 ? HOLD_DISTANCE : TAIL_DISTANCE)) {
    tailShown = true;
  }
  if (mode === state.mode && tailShown === state.tailShown && arrived === state.arrived) return state;
  return { mode, tailShown, arrived };
}

/** Wheel, touch and pointer input on the thread stop any automatic scroll and hold the thread. */
export function afterUserInput(state: FollowState): FollowState {
  return state.mode === 'held' ? state : { ...state, mode: 'held' };
}

export function afterArrivals(state: FollowState, count: number): FollowState {
  if (state.mode !== 'held' || count <= 0) return state;
  return { ...state, arrived: state.arrived + count };
}

/** "Return to now", a sent message or a jump to the end: follow again, the count starts over. */
export function followAgain(): FollowState {
  return initialFollow;
}

export function tailPillText(arrived: number): { count: string | null; text: string } {
  return { count: arrived > 0 ? `${arrived} new` : null, text: 'Return to now' };
}

export function tailPillLabel(arrived: number): string {
  return arrived > 0 ? `Return to the latest turn — ${arrived} new since you scrolled away` : 'Return to the latest turn';
}

export function tailAnnouncement(arrived: number): string {
  return arrived > 0 ? `${arrived} new ${arrived === 1 ? 'turn' : 'turns'} below` : '';
}

// --- the anchor a held thread keeps -------------------------------------------------------------

export interface Anchor {
  id: string;
  /** The item's top minus the scroll offset: where it stood in the view. */
  offset: number;
}

export interface ItemBox {
  id: string;
  top: number;
  height: number;
}

/** The item nearest the top of the view: the first whose bottom is below the view's top. */
export function anchorAt(boxes: readonly ItemBox[], scrollTop: number): Anchor | null {
  for (const box of boxes) if (box.top + box.height > scrollTop) return { id: box.id, offset: box.top - scrollTop };
  return null;
}

/** The scroll offset that puts the anchor back where it stood, inside the scroll range. */
export function scrollForAnchor(anchor: Anchor, anchorTop: number, maxScroll: number): number {
  return Math.min(Math.max(0, anchorTop - anchor.offset), Math.max(0, maxScroll));
}

// --- springs ------------------------------------------------------------------------------------

export interface SpringParams {
  stiffness: number;
  damping: number;
  mass: number;
}

export const FOLLOW_SPRING: SpringParams = Object.freeze({ stiffness: 220, damping: 30, mass: 0.86 });
export const RETURN_SPRING: SpringParams = Object.freeze({ stiffness: 210, damping: 28, mass: 0.88 });

export interface SpringState {
  position: number;
  velocity: number;
}

/** One step of a damped spring towards the target; `dt` in seconds. */
export function springStep(state: SpringState, target: number, params: SpringParams, dt: number): SpringState {
  // Small sub-steps keep a stiff spring stable on a slow frame.
  let { position, velocity } = state;
  const steps = Math.max(1, Math.ceil(dt / (1 / 240)));
  const h = dt / steps;
  for (let i = 0; i < steps; i += 1) {
    const force = -params.stiffness * (position - target) - params.damping * velocity;
    velocity += (force / params.mass) * h;
    position += velocity * h;
  }
  return { position, velocity };
}

export function springSettled(state: SpringState, target: number): boolean {
  return Math.abs(state.position - target) < 0.5 && Math.abs(state.velocity) < 5;
}
