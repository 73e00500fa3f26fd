// The sheet's code is fetched the first time it opens (or when asked to warm up), never with the
// main window's: until then this wrapper renders nothing at all. It waits for the code itself
// rather than through Suspense, whose reveal React holds back by up to 300 ms, and once the code
// is here every later opening renders at once.
import { useEffect, useState, type ComponentType } from 'react';
import type { SettingsSheetProps } from './sheet/settings-sheet.tsx';

type Sheet = ComponentType<SettingsSheetProps>;

let loaded: Sheet | null = null;
let loading: Promise<Sheet> | null = null;

function loadSheet(): Promise<Sheet> {
  loading ??= import('./sheet/settings-sheet.tsx').then(
    (module) => (loaded = module.default),
    (error: unknown) => {
      // The next opening asks again.
      loading = null;
      console.error('[pocketparley] settings could not be loaded', error);
      throw error;
    },
  );
  return loading;
}

export function SettingsSheet(props: SettingsSheetProps) {
  const [sheet, setSheet] = useState<Sheet | null>(() => loaded);
  const wanted = props.open && sheet === null;
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    loadSheet().then(
      (found) => live && setSheet(() => found),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [wanted]);
  if (sheet === null) return null;
  const Loaded = sheet;
  return <Loaded {...props} />;
}

/** Fetches the sheet's code ahead of its first opening, for a caller with a quiet moment. */
export function preloadSettingsSheet(): void {
  loadSheet().catch(() => {});
}
