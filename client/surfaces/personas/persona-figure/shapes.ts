// The drawing of a persona: a body shape for each silhouette, a face for each temperament, and
// the face's ink chosen against the accent so that it reads on every colour. In a 100-unit box.
import type { Silhouette, Temperament } from '../../../model/persona.ts';

const centre = { x: 50, y: 52 };

/** A closed, smooth outline through points at radius r(θ), as cubic curves (Catmull-Rom). */
function polarPath(radius: (theta: number) => number, steps = 72, rotate = 0): string {
  const points = Array.from({ length: steps }, (_, i) => {
    const theta = (i / steps) * Math.PI * 2;
    const r = radius(theta);
    return [centre.x + r * Math.cos(theta + rotate), centre.y + r * Math.sin(theta + rotate)] as const;
  });
  const at = (i: number) => points[(i + steps) % steps]!;
  let d = `M${at(0)[0].toFixed(2)} ${at(0)[1].toFixed(2)}`;
  for (let i = 0; i < steps; i += 1) {
    const [p0, p1, p2, p3] = [at(i - 1), at(i), at(i + 1), at(i + 2)];
    const c1 = [p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6];
    const c2 = [p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6];
    d += `C${c1[0]!.toFixed(2)} ${c1[1]!.toFixed(2)} ${c2[0]!.toFixed(2)} ${c2[1]!.toFixed(2)} ${p2[0].toFixed(2)} ${p2[1].toFixed(2)}`;
  }
  return `${d}Z`;
}

/** A superellipse: a pebble that is neither a circle nor a box. */
function pebble(a: number, b: number, n: number) {
  return (theta: number) => {
    const c = Math.abs(Math.cos(theta)) ** n / a ** n;
    const s = Math.abs(Math.sin(theta)) ** n / b ** n;
    return (c + s) ** (-1 / n);
  };
}

export const bodyPaths: Readonly<Record<Silhouette, string>> = Object.freeze({
  // Five soft lobes, open like a flower.
  bloom: polarPath((t) => 33 * (1 + 0.11 * Math.cos(5 * t)), 90, -Math.PI / 2),
  // Four rounded points, quick and light.
  spark: polarPath((t) => 41 * (0.63 + 0.37 * ((1 + Math.cos(4 * t)) / 2) ** 2.3), 120, 0),
  // A round body; the ring around it is drawn apart.
  orbit: polarPath(() => 27, 48),
  // A heavy, grounded pebble, set slightly askew.
  stone: polarPath(pebble(36, 30, 2.6), 72, -0.08),
});

export interface Face {
  /** Stroked lines. */
  strokes: readonly string[];
  /** Filled shapes. */
  fills: readonly string[];
  /** Whether the cheeks carry a blush. */
  blush: boolean;
}

export const faces: Readonly<Record<Temperament, Face>> = Object.freeze({
  // Eyes closed in a smile.
  warm: { strokes: ['M36.5 51.5q5-5.5 10 0', 'M53.5 51.5q5-5.5 10 0', 'M43 59.5q7 6.5 14 0'], fills: [], blush: true },
  // Wide, round eyes and an open smile.
  bright: {
    strokes: [],
    fills: ['M41.5 49a4.2 4.2 0 1 1-8.4 0a4.2 4.2 0 1 1 8.4 0Z', 'M66.9 49a4.2 4.2 0 1 1-8.4 0a4.2 4.2 0 1 1 8.4 0Z', 'M42.5 58h15q-1.2 8-7.5 8t-7.5-8Z'],
    blush: false,
  },
  // Eyes at rest and a small smile.
  calm: { strokes: ['M36.5 50q5 3.5 10 0', 'M53.5 50q5 3.5 10 0', 'M45.5 60q4.5 2.8 9 0'], fills: [], blush: false },
  // Level brows, steady eyes, a straight mouth.
  direct: {
    strokes: ['M34.5 42.5h10', 'M55.5 42.5h10', 'M44 61h12'],
    fills: ['M42.8 49.5a3.3 3.8 0 1 1-6.6 0a3.3 3.8 0 1 1 6.6 0Z', 'M63.8 49.5a3.3 3.8 0 1 1-6.6 0a3.3 3.8 0 1 1 6.6 0Z'],
    blush: false,
  },
});

/** The ring of the orbit silhouette, tilted across the body. */
export const orbitRing = { cx: centre.x, cy: centre.y, rx: 44, ry: 13, rotate: -18 };

function channels(hex: string): [number, number, number] {
  const n = Number.parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** Relative luminance of a "#rrggbb" colour. */
export function luminance(hex: string): number {
  const [r, g, b] = channels(hex).map((c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  }) as [number, number, number];
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** A dark face on a light body, a light one on a dark body. */
export function faceInk(accent: string): string {
  return luminance(accent) > 0.2 ? '#2a211d' : '#fff8f2';
}

/** The accent mixed towards white by `amount` (0 to 1), for the body's lit side. */
export function lighten(hex: string, amount: number): string {
  const mixed = channels(hex).map((c) => Math.round(c + (255 - c) * amount));
  return `#${mixed.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}
