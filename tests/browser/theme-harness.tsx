// Mounts the theme control into a page for the theme suites, with React from the module server.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { ThemeControl } from '../../client/surfaces/controls/theme-control.tsx';
import { useResolvedTheme } from '../../client/frame/theme-hooks.tsx';

function ResolvedProbe() {
  return <output data-testid="resolved">{useResolvedTheme()}</output>;
}

export function mountThemeControls(count: number, options: { hidden?: boolean } = {}): Root {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  flushSync(() =>
    root.render(
      <>
        {Array.from({ length: count }, (_, i) => (
          <ThemeControl key={i} hidden={options.hidden === true} />
        ))}
        <ResolvedProbe />
        <button type="button" data-testid="after">after</button>
      </>,
    ),
  );
  return root;
}

export { setThemePreference } from '../../client/frame/theme.browser.ts';
