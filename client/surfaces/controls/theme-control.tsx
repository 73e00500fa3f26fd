// The sidebar's theme control: each press moves system → light → dark → system. The icon is a
// ring with a disc sliding inside it: empty for light, half for system, full for dark.
import { useId } from 'react';
import { useSystemPrefersDark, useThemePreference } from '../../frame/theme-hooks.tsx';
import {
  nextThemePreference,
  resolveTheme,
  themeControlLabel,
  themeControlTooltip,
  themeDiscLeft,
  themeIconSize,
  themeRingRadius,
} from '../../frame/theme.ts';
import './theme-control.css';

export function ThemeControl(props: { hidden?: boolean; className?: string }) {
  const hidden = props.hidden === true;
  const [preference, setPreference] = useThemePreference();
  const resolved = resolveTheme(preference, useSystemPrefersDark());
  const clipId = `theme-ring-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  const centre = themeIconSize / 2;
  const r = themeRingRadius;
  const restingLeft = themeDiscLeft('dark');
  return (
    <button
      type="button"
      className={['theme-control', props.className].filter(Boolean).join(' ')}
      data-preference={preference}
      data-hidden={hidden ? 'true' : undefined}
      aria-label={themeControlLabel(preference, resolved)}
      aria-hidden={hidden ? true : undefined}
      title={themeControlTooltip(preference, resolved)}
      tabIndex={hidden ? -1 : undefined}
      onClick={() => setPreference(nextThemePreference(preference))}
    >
      <svg width={themeIconSize} height={themeIconSize} viewBox={`0 0 ${themeIconSize} ${themeIconSize}`} aria-hidden="true" focusable="false">
        <defs>
          <clipPath id={clipId}>
            <circle cx={centre} cy={centre} r={r} />
          </clipPath>
        </defs>
        <g clipPath={`url(#${clipId})`}>
          {/* Drawn at the "dark" place and moved by a transform, so that the move can be eased. */}
          <rect
            className="theme-control__disc"
            x={restingLeft}
            y={centre - r}
            width={2 * r}
            height={2 * r}
            style={{ transform: `translateX(${themeDiscLeft(preference) - restingLeft}px)` }}
          />
        </g>
        <circle className="theme-control__ring" cx={centre} cy={centre} r={r} />
      </svg>
    </button>
  );
}
