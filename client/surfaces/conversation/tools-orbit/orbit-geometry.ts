// Where the Tools orbit's buttons stand. The orbit is a disc hung from the title row's right end;
// only the part of it inside the frame is seen, so its buttons sit on the longest arc of the outer
// ring that stays inside the frame, and each ring wraps within that arc as the orbit spins.
// Angles are degrees on the screen: 0 points right, 90 straight down, 180 left.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const OUTER_BUTTON = 66;
export const INNER_BUTTON = 48;
const RIM = 18;
const RING_CLEARANCE = 2;
const FRAME_MARGIN = 2;
const ARC_FROM = 35;
const ARC_TO = 225;
const ARC_SAMPLE = 0.25;
const MIN_ARC = 24;
const FALLBACK_ARC = { from: 84, to: 178 };
const MIN_SPAN_BASE = 48;
const SPAN_SHARE = 0.92;
/** The outer ring starts a quarter step into the span and the inner one half a step after it, so
 * at rest no button of either ring sits on a span's fading end. */
const OUTER_PHASE = 0.25;
/** Within this share of a step from a span's end a button fades out and shrinks. */
const FADE_STEPS = 0.25;
const MIN_SCALE = 0.55;

export interface OrbitRing {
  /** Button diameter. */
  size: number;
  radius: number;
  count: number;
  /** Offset of the ring's first button from the span's start before any spin. */
  phase: number;
}

export interface OrbitGeometry {
  diameter: number;
  centre: { x: number; y: number };
  /** The run of angles at which an outer button stays inside the frame. */
  arc: { from: number; to: number };
  /** The part of the arc the buttons use; both rings wrap within it. */
  span: { from: number; to: number };
  step: number;
  outer: OrbitRing;
  inner: OrbitRing;
}

export interface OrbitButton {
  index: number;
  ring: 'outer' | 'inner';
  angle: number;
  /** Centre of the button in frame coordinates. */
  x: number;
  y: number;
  size: number;
  scale: number;
  opacity: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const radians = (degrees: number) => (degrees * Math.PI) / 180;

function insideFrame(frame: Rect, centre: { x: number; y: number }, radius: number, angle: number, size: number): boolean {
  const x = centre.x + radius * Math.cos(radians(angle));
  const y = centre.y + radius * Math.sin(radians(angle));
  const half = size / 2;
  return (
    x - half >= frame.left + FRAME_MARGIN &&
    x + half <= frame.left + frame.width - FRAME_MARGIN &&
    y - half >= frame.top + FRAME_MARGIN &&
    y + half <= frame.top + frame.height - FRAME_MARGIN
  );
}

/** The longest run of sampled angles at which an outer button stays inside the frame. */
export function outerArc(frame: Rect, centre: { x: number; y: number }, radius: number): { from: number; to: number } {
  let best: { from: number; to: number } | null = null;
  let runFrom: number | null = null;
  const samples = Math.round((ARC_TO - ARC_FROM) / ARC_SAMPLE);
  for (let i = 0; i <= samples + 1; i += 1) {
    const angle = ARC_FROM + i * ARC_SAMPLE;
    const fits = i <= samples && insideFrame(frame, centre, radius, angle, OUTER_BUTTON);
    if (fits && runFrom === null) runFrom = angle;
    if (!fits && runFrom !== null) {
      const to = angle - ARC_SAMPLE;
      if (best === null || to - runFrom > best.to - best.from) best = { from: runFrom, to };
      runFrom = null;
    }
  }
  return best !== null && best.to - best.from >= MIN_ARC ? best : { ...FALLBACK_ARC };
}

/** The orbit for a title row (`header`) inside the conversation frame, both in one coordinate space. */
export function orbitGeometry(header: Rect, frame: Rect, count: number): OrbitGeometry {
  const diameter = clamp(0.8 * header.width, 480, 500);
  const centre = { x: header.left + header.width - 52, y: header.top + 24 };
  const outerRadius = diameter / 2 - RIM - OUTER_BUTTON / 2;
  const innerRadius = outerRadius - OUTER_BUTTON / 2 - RING_CLEARANCE - INNER_BUTTON / 2;
  const outerCount = Math.ceil(count / 2);
  const arc = outerArc(frame, centre, outerRadius);
  const spanLength = SPAN_SHARE * Math.max(MIN_SPAN_BASE, arc.to - arc.from);
  const middle = (arc.from + arc.to) / 2;
  const span = { from: middle - spanLength / 2, to: middle + spanLength / 2 };
  const step = outerCount > 0 ? spanLength / outerCount : spanLength;
  return {
    diameter,
    centre,
    arc,
    span,
    step,
    outer: { size: OUTER_BUTTON, radius: outerRadius, count: outerCount, phase: OUTER_PHASE * step },
    inner: { size: INNER_BUTTON, radius: innerRadius, count: count - outerCount, phase: (OUTER_PHASE + 0.5) * step },
  };
}

const wrap = (value: number, length: number) => ((value % length) + length) % length;

/** How far a button at `angle` has faded at a span's ends: 1 clear of them, 0 right on one. */
export function edgeFade(geometry: OrbitGeometry, angle: number): number {
  const zone = FADE_STEPS * geometry.step;
  if (zone <= 0) return 1;
  const distance = Math.min(angle - geometry.span.from, geometry.span.to - angle);
  const t = clamp(distance / zone, 0, 1);
  return t * t * (3 - 2 * t);
}

/** Every action's button after the orbit has turned by `spin` degrees: the outer ring holds the
 * first half of the actions (rounded up), the inner ring the rest. */
export function orbitButtons(geometry: OrbitGeometry, spin: number): OrbitButton[] {
  const length = geometry.span.to - geometry.span.from;
  const buttons: OrbitButton[] = [];
  const place = (which: 'outer' | 'inner', ring: OrbitRing, first: number) => {
    for (let i = 0; i < ring.count; i += 1) {
      const angle = geometry.span.from + wrap(ring.phase + i * geometry.step + spin, length);
      const fade = edgeFade(geometry, angle);
      buttons.push({
        index: first + i,
        ring: which,
        angle,
        x: geometry.centre.x + ring.radius * Math.cos(radians(angle)),
        y: geometry.centre.y + ring.radius * Math.sin(radians(angle)),
        size: ring.size,
        scale: MIN_SCALE + (1 - MIN_SCALE) * fade,
        opacity: fade,
      });
    }
  };
  place('outer', geometry.outer, 0);
  place('inner', geometry.inner, geometry.outer.count);
  return buttons;
}

/** The turn that brings a button fully into view again, the shortest way round; 0 when it is. */
export function revealTurn(geometry: OrbitGeometry, spin: number, index: number): number {
  const button = orbitButtons(geometry, spin).find((candidate) => candidate.index === index);
  if (!button || edgeFade(geometry, button.angle) >= 1) return 0;
  // A little past the fade zone, so rounding never leaves the button a shade faded.
  const zone = FADE_STEPS * geometry.step + 0.5;
  const nearStart = button.angle - geometry.span.from < geometry.span.to - button.angle;
  return nearStart ? geometry.span.from + zone - button.angle : geometry.span.to - zone - button.angle;
}
