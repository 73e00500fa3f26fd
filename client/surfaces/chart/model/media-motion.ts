// The media tile's fan and its expansion over the sheet: where each thumbnail stands and how long
// the rest of an expansion or collapse takes from wherever it was interrupted.

export const FAN_LIMIT = 4;
export const THUMB_SIZE = 148;
export const FAN_STEP = 40;
export const FAN_STEP_HOVERED = 66;

export interface FanPose {
  x: number;
  y: number;
  rotate: number;
  scale: number;
}

/** Thumbnail `i` of the fan: the first in front, each one behind shifted, lower and smaller. */
export function fanPose(i: number, hovered: boolean): FanPose {
  return {
    x: i * (hovered ? FAN_STEP_HOVERED : FAN_STEP),
    y: i * 3,
    rotate: Math.sin((i + 1) * 1.5) * 5,
    scale: 1 - i * 0.03,
  };
}

/** Seconds for the rest of a move, `remaining` being the share of the distance still to go. */
export function expansionSeconds(direction: 'expand' | 'collapse', remaining: number): number {
  const base = direction === 'expand' ? 0.4 : 0.48;
  return base * Math.max(0.2, Math.min(1, remaining)) ** 0.85;
}
