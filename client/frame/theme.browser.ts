// The theme on the page: the root marker, the stored key and the window-wide change event that
// keeps every holder of the theme state in step.
import { pageStore } from './local-storage.browser.ts';
import {
  applyThemePreference,
  isThemePreference,
  readThemePreference,
  themeMediaQuery,
  type ResolvedTheme,
  type ThemePreference,
} from './theme.ts';

export const themeChangeEvent = 'pocketparley:theme-change';

const hasPage = () => typeof window !== 'undefined' && typeof document !== 'undefined';

function setMarker(marker: ResolvedTheme | null): void {
  if (!hasPage()) return;
  if (marker === null) document.documentElement.removeAttribute('data-theme');
  else document.documentElement.setAttribute('data-theme', marker);
}

// The last preference set on this page. With storage blocked it is the only record of the choice,
// and a holder created later (a control that mounts after the switch) must still agree with it.
let chosenOnThisPage: ThemePreference | null = null;

/** Marker first, then storage (whose failure is ignored), then every holder on the page. */
export function setThemePreference(preference: ThemePreference): void {
  chosenOnThisPage = preference;
  applyThemePreference(preference, {
    setMarker,
    store: pageStore,
    notify(p) {
      if (hasPage()) window.dispatchEvent(new CustomEvent<ThemePreference>(themeChangeEvent, { detail: p }));
    },
  });
}

/** What a new holder of the theme state starts from. */
export function readPageThemePreference(): ThemePreference {
  return chosenOnThisPage ?? readThemePreference(hasPage() ? pageStore : null);
}

/** Tells the listener of every change made through `setThemePreference`; returns its dispose. */
export function subscribeThemePreference(listener: (preference: ThemePreference) => void): () => void {
  if (!hasPage()) return () => undefined;
  const onChange = (event: Event) => {
    const detail: unknown = (event as CustomEvent<unknown>).detail;
    listener(isThemePreference(detail) ? detail : 'system');
  };
  window.addEventListener(themeChangeEvent, onChange);
  return () => window.removeEventListener(themeChangeEvent, onChange);
}

function colourSchemeQuery(): MediaQueryList | null {
  if (!hasPage() || typeof window.matchMedia !== 'function') return null;
  try {
    return window.matchMedia(themeMediaQuery);
  } catch {
    return null;
  }
}

/** Whether the system asks for dark; null where the page cannot tell. */
export function systemPrefersDark(): boolean | null {
  const query = colourSchemeQuery();
  return query ? query.matches : null;
}

/** Follows the system's colour scheme live; returns its dispose. */
export function subscribeSystemScheme(listener: (dark: boolean) => void): () => void {
  const query = colourSchemeQuery();
  if (!query) return () => undefined;
  const onChange = (event: MediaQueryListEvent) => listener(event.matches);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
