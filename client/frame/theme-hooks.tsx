// The theme state and the resolved theme for surfaces. Every holder starts from storage and then
// hears every change made on the page, through whichever holder made it.
import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { resolveTheme, type ResolvedTheme, type ThemePreference } from './theme.ts';
import {
  readPageThemePreference,
  setThemePreference,
  subscribeSystemScheme,
  subscribeThemePreference,
  systemPrefersDark,
} from './theme.browser.ts';

export function useThemePreference(): [ThemePreference, (preference: ThemePreference) => void] {
  const [preference, setPreference] = useState(readPageThemePreference);
  useEffect(() => {
    const dispose = subscribeThemePreference(setPreference);
    // A change between the first render and this subscription would otherwise be missed.
    setPreference(readPageThemePreference());
    return dispose;
  }, []);
  const choose = useCallback((next: ThemePreference) => setThemePreference(next), []);
  return [preference, choose];
}

const subscribeScheme = (onChange: () => void) => subscribeSystemScheme(onChange);
const serverScheme = () => null;

export function useSystemPrefersDark(): boolean | null {
  return useSyncExternalStore(subscribeScheme, systemPrefersDark, serverScheme);
}

/** "light" or "dark", following both the preference and, for "system", the system live. */
export function useResolvedTheme(): ResolvedTheme {
  const [preference] = useThemePreference();
  return resolveTheme(preference, useSystemPrefersDark());
}
