// The tab strip: Chat, Library and Agents side by side at 0, 1 and 2. Titles cross-fade as the
// strip moves, and a sideways gesture scrubs it toward the neighbouring tab before committing.
import { clamp } from './geometry.ts';

export type Tab = 'chat' | 'library' | 'agents';

export const TAB_INDEX: Record<Tab, number> = { chat: 0, library: 1, agents: 2 };
export const TAB_TITLES: Record<Tab, string> = { chat: 'Chat', library: 'Library', agents: 'Agents' };

export function tabsFor(developer: boolean): Tab[] {
  return developer ? ['chat', 'library', 'agents'] : ['chat', 'library'];
}

/** Title `index` at strip position `p`: fully shown on its tab, gone half a tab away. */
export function titleOpacity(index: number, p: number): number {
  return Math.max(0, 1 - Math.abs(p - index) / 0.5);
}

export function titleShift(index: number, p: number): number {
  return clamp((index - p) * 12, -12, 12);
}

export const SWIPE_RUNWAY_PX = 760;
export const SWIPE_COMMIT_AT = 0.72;
export const SWIPE_SETTLE_MS = 150;
export const SWIPE_SMOOTHING_S = 0.085;
export const TOUCH_AXIS_PX = 4;

/** A wheel turn counts as a sideways swipe when it is mostly horizontal. */
export function isSidewaysWheel(dx: number, dy: number): boolean {
  return Math.abs(dx) > 1.1 * Math.abs(dy) && Math.abs(dx) >= 1;
}

/** Where the strip is heading while a swipe has run `runway` px (signed) from tab `base`. */
export function swipeTarget(base: number, runway: number): number {
  const direction = Math.sign(runway);
  const amount = Math.min(1, Math.abs(runway) / SWIPE_RUNWAY_PX);
  return base + direction * amount ** 1.7;
}

/** One frame of following: the shown value moves toward the target by 1 - e^(-dt / 0.085). */
export function smoothToward(shown: number, target: number, dtSeconds: number): number {
  return shown + (target - shown) * (1 - Math.exp(-dtSeconds / SWIPE_SMOOTHING_S));
}

/** The swipe's neighbour, or null past the first or last tab. */
export function swipeNeighbour(tabs: readonly Tab[], current: Tab, direction: number): Tab | null {
  if (direction === 0) return null;
  const at = tabs.indexOf(current) + Math.sign(direction);
  return at >= 0 && at < tabs.length ? (tabs[at] as Tab) : null;
}

/** Whether a settled swipe goes on to the neighbour or springs back. */
export function swipeCommits(runway: number): boolean {
  return Math.abs(runway) / SWIPE_RUNWAY_PX >= SWIPE_COMMIT_AT;
}

/** The runway grows with the gesture and never beyond 760 px either way. */
export function addToRunway(runway: number, delta: number): number {
  return clamp(runway + delta, -SWIPE_RUNWAY_PX, SWIPE_RUNWAY_PX);
}
