// The colour theme: a stored preference, the theme it resolves to, and the texts and geometry of
// the control that cycles it. The root's data-theme marker is the single thing the style sheet
// reads; the entry document's pre-paint script sets it by the same rule as `themeMarker`.
import { storageKeys, type PreferenceStore } from './preferences.ts';

export type ThemePreference = 'system' | 'light' | 'dark';
export type ResolvedTheme = 'light' | 'dark';

export const themePreferences: readonly ThemePreference[] = Object.freeze(['system', 'light', 'dark']);

export const themeMediaQuery = '(prefers-color-scheme: dark)';

export function isThemePreference(value: unknown): value is ThemePreference {
  return value === 'system' || value === 'light' || value === 'dark';
}

/** "system" is never stored, so anything but "light" or "dark" means follow the system. */
export function parseThemePreference(stored: string | null): ThemePreference {
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

/** Without a page there is no storage to read, and the system decides. */
export function readThemePreference(store: PreferenceStore | null): ThemePreference {
  return store === null ? 'system' : parseThemePreference(store.read(storageKeys.theme));
}

/** The marker value for a preference; null means no marker, so the media query decides. */
export function themeMarker(preference: ThemePreference): ResolvedTheme | null {
  return preference === 'system' ? null : preference;
}

/** `systemDark` is null where the media query is unavailable, which counts as light. */
export function resolveTheme(preference: ThemePreference, systemDark: boolean | null): ResolvedTheme {
  if (preference !== 'system') return preference;
  return systemDark === true ? 'dark' : 'light';
}

export function nextThemePreference(preference: ThemePreference): ThemePreference {
  return preference === 'system' ? 'light' : preference === 'light' ? 'dark' : 'system';
}

const descriptions: Record<ThemePreference, string> = {
  system: 'follow the system',
  light: 'the light palette',
  dark: 'the dark palette',
};

export function themeControlLabel(preference: ThemePreference, resolved: ResolvedTheme): string {
  const current = preference === 'system' ? `system (${resolved})` : preference;
  return `Theme: ${current}. Switch to ${descriptions[nextThemePreference(preference)]}.`;
}

export function themeControlTooltip(preference: ThemePreference, resolved: ResolvedTheme): string {
  return preference === 'system' ? `Theme: system — ${resolved}` : `Theme: ${preference}`;
}

export const themeIconSize = 22;
export const themeRingRadius = 0.34 * themeIconSize;

const discFill: Record<ThemePreference, number> = { dark: 0, system: 0.5, light: 1 };

/**
 * Left edge of the filled rectangle inside the ring: at the ring's left for "dark" (a full
 * disc), at the centre for "system" (the right half), past the ring for "light" (an empty ring).
 */
export function themeDiscLeft(preference: ThemePreference): number {
  const centre = themeIconSize / 2;
  return centre - themeRingRadius + discFill[preference] * 2 * themeRingRadius;
}

/** What setting a preference does, in order; each facility is the page's own in the browser. */
export interface ThemeFacilities {
  setMarker(marker: ResolvedTheme | null): void;
  store: PreferenceStore;
  notify(preference: ThemePreference): void;
}

export function applyThemePreference(preference: ThemePreference, facilities: ThemeFacilities): void {
  const marker = themeMarker(preference);
  facilities.setMarker(marker);
  if (marker === null) facilities.store.remove(storageKeys.theme);
  else facilities.store.write(storageKeys.theme, marker);
  facilities.notify(preference);
}
