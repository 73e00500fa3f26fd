import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { guardedStore, memoryStore } from './preferences.ts';
import {
  applyThemePreference,
  nextThemePreference,
  readThemePreference,
  resolveTheme,
  themeControlLabel,
  themeControlTooltip,
  themeDiscLeft,
  themeMarker,
  type ResolvedTheme,
  type ThemePreference,
} from './theme.ts';

describe('the theme preference', () => {
  it.each([
    ['dark', 'dark'],
    ['light', 'light'],
    ['system', 'system'],
    ['', 'system'],
    ['Dark', 'system'],
    [null, 'system'],
  ])('a stored %j reads as %s', (stored, preference) => {
    const store = memoryStore(stored === null ? {} : { 'pocketparley:theme': stored });
    expect(readThemePreference(store)).toBe(preference);
  });

  it('outside a page, or with storage that throws, the system decides', () => {
    expect(readThemePreference(null)).toBe('system');
    expect(readThemePreference(guardedStore(() => {
      throw new Error('SecurityError');
    }))).toBe('system');
  });

  it.each<[ThemePreference, boolean | null, ResolvedTheme]>([
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['system', null, 'light'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
  ])('%s with the system dark=%s resolves to %s', (preference, systemDark, resolved) => {
    expect(resolveTheme(preference, systemDark)).toBe(resolved);
  });

  it('three presses from system pass light and dark and come back', () => {
    const seen: ThemePreference[] = [];
    let p: ThemePreference = 'system';
    for (let i = 0; i < 3; i++) seen.push((p = nextThemePreference(p)));
    expect(seen).toStrictEqual(['light', 'dark', 'system']);
  });
});

describe('setting the preference', () => {
  function facilities(store = memoryStore()) {
    const calls: string[] = [];
    return {
      calls,
      store,
      facilities: {
        setMarker: (m: ResolvedTheme | null) => calls.push(`marker:${m}`),
        store,
        notify: (p: ThemePreference) => calls.push(`notify:${p}`),
      },
    };
  }

  it('stores light and dark, and removes the key for system', () => {
    const { store, calls, facilities: f } = facilities(memoryStore({ 'pocketparley:theme': 'dark' }));
    applyThemePreference('light', f);
    expect(store.entries()).toStrictEqual({ 'pocketparley:theme': 'light' });
    applyThemePreference('system', f);
    expect(store.entries()).toStrictEqual({});
    expect(calls).toStrictEqual(['marker:light', 'notify:light', 'marker:null', 'notify:system']);
  });

  it('with storage blocked the marker still changes and every holder is still told', () => {
    const blocked = guardedStore(() => {
      throw new Error('SecurityError');
    });
    const { calls, facilities: f } = facilities();
    applyThemePreference('dark', { ...f, store: blocked });
    expect(calls).toStrictEqual(['marker:dark', 'notify:dark']);
  });
});

describe('the theme control', () => {
  it.each<[ThemePreference, ResolvedTheme, string, string]>([
    ['system', 'dark', 'Theme: system (dark). Switch to the light palette.', 'Theme: system — dark'],
    ['system', 'light', 'Theme: system (light). Switch to the light palette.', 'Theme: system — light'],
    ['light', 'light', 'Theme: light. Switch to the dark palette.', 'Theme: light'],
    ['dark', 'dark', 'Theme: dark. Switch to follow the system.', 'Theme: dark'],
  ])('%s (%s) is labelled "%s"', (preference, resolved, label, tooltip) => {
    expect(themeControlLabel(preference, resolved)).toBe(label);
    expect(themeControlTooltip(preference, resolved)).toBe(tooltip);
  });

  it('the disc fills the ring for dark, its right half for system and nothing for light', () => {
    const r = 0.34 * 22;
    expect(themeDiscLeft('dark')).toBeCloseTo(11 - r);
    expect(themeDiscLeft('system')).toBeCloseTo(11);
    expect(themeDiscLeft('light')).toBeCloseTo(11 + r);
  });
});

describe('the entry document\'s pre-paint script', () => {
  // The script runs before any module, so it repeats the marker rule; the two must agree.
  const html = readFileSync(new URL('../../assets/index.html', import.meta.url), 'utf8');
  const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]!);

  function runPrePaint(storage: { getItem(key: string): string | null }): string | null {
    let marker: string | null = null;
    const documentElement = {
      setAttribute: (name: string, value: string) => {
        if (name === 'data-theme') marker = value;
      },
      removeAttribute: () => undefined,
    };
    new Function('localStorage', 'document', inline[0]!)(storage, { documentElement });
    return marker;
  }

  it('is the one inline script', () => {
    expect(inline).toHaveLength(1);
  });

  it.each(['dark', 'light', 'system', '', 'DARK', null])('sets the same marker as the theme state for a stored %j', (stored) => {
    const expected = themeMarker(readThemePreference(memoryStore(stored === null ? {} : { 'pocketparley:theme': stored })));
    expect(runPrePaint({ getItem: (key) => (key === 'pocketparley:theme' ? stored : null) })).toBe(expected);
  });

  it('does nothing when reading storage throws', () => {
    expect(() =>
      runPrePaint({
        getItem: () => {
          throw new Error('SecurityError');
        },
      }),
    ).not.toThrow();
  });
});
