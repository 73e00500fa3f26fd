// A persona's figure: its silhouette in its accent colour, lit from above, with the face of its
// temperament. Decorative unless given a label.
import { useId } from 'react';
import type { PersonaAppearance } from '../../../model/persona.ts';
import { bodyPaths, faceInk, faces, lighten, orbitRing } from './shapes.ts';
import './persona-figure.css';

export interface PersonaFigureProps {
  appearance: PersonaAppearance;
  /** In CSS pixels; the drawing is square. */
  size: number;
  label?: string;
  className?: string;
}

export function PersonaFigure({ appearance, size, label, className }: PersonaFigureProps) {
  const id = useId().replace(/[^A-Za-z0-9_-]/g, '');
  const { silhouette, accent, temperament } = appearance;
  const face = faces[temperament] ?? faces.warm;
  const ink = faceInk(accent);
  const lit = lighten(accent, 0.38);
  const ring = orbitRing;
  return (
    <svg
      className={['persona-figure', className].filter(Boolean).join(' ')}
      data-silhouette={silhouette}
      data-temperament={temperament}
      width={size}
      height={size}
      viewBox="0 0 100 100"
      role={label ? 'img' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      focusable="false"
    >
      <defs>
        <linearGradient id={`${id}-body`} x1="0.3" y1="0" x2="0.65" y2="1">
          <stop offset="0" stopColor={lit} />
          <stop offset="0.85" stopColor={accent} />
        </linearGradient>
        <radialGradient id={`${id}-shine`} cx="0.36" cy="0.26" r="0.5">
          <stop offset="0" stopColor="#ffffff" stopOpacity="0.5" />
          <stop offset="1" stopColor="#ffffff" stopOpacity="0" />
        </radialGradient>
      </defs>
      <ellipse className="persona-figure__ground" cx="50" cy="92" rx="24" ry="3.4" />
      {silhouette === 'orbit' && (
        <ellipse
          className="persona-figure__ring"
          cx={ring.cx}
          cy={ring.cy}
          rx={ring.rx}
          ry={ring.ry}
          transform={`rotate(${ring.rotate} ${ring.cx} ${ring.cy})`}
          stroke={accent}
        />
      )}
      <path d={bodyPaths[silhouette] ?? bodyPaths.bloom} fill={`url(#${id}-body)`} />
      <path d={bodyPaths[silhouette] ?? bodyPaths.bloom} fill={`url(#${id}-shine)`} />
      {silhouette === 'orbit' && (
        <>
          {/* The front half of the ring passes over the body. */}
          <path
            className="persona-figure__ring"
            d={`M${ring.cx - ring.rx} ${ring.cy}A${ring.rx} ${ring.ry} 0 0 0 ${ring.cx + ring.rx} ${ring.cy}`}
            transform={`rotate(${ring.rotate} ${ring.cx} ${ring.cy})`}
            stroke={lighten(accent, 0.15)}
          />
          <circle cx={ring.cx + ring.rx * 0.83} cy={ring.cy - 20} r="4" fill={lit} />
        </>
      )}
      {face.blush && (
        <g className="persona-figure__blush" fill="#ff8e7a">
          <ellipse cx="34" cy="58" rx="4.6" ry="2.6" />
          <ellipse cx="66" cy="58" rx="4.6" ry="2.6" />
        </g>
      )}
      <g className="persona-figure__face" stroke={ink} fill={ink}>
        {face.strokes.map((d) => (
          <path key={d} d={d} fill="none" />
        ))}
        {face.fills.map((d) => (
          <path key={d} d={d} stroke="none" />
        ))}
      </g>
    </svg>
  );
}
