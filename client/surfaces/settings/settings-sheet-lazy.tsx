// The sheet's code is fetched the first time it opens (or when asked to warm up), never with the
// main window's: until then this wrapper renders nothing at all.
import { lazy, Suspense, useState } from 'react';
import type { SettingsSheetProps } from './sheet/settings-sheet.tsx';

const loadSheet = () => import('./sheet/settings-sheet.tsx');
const LazySheet = lazy(loadSheet);

export function SettingsSheet(props: SettingsSheetProps) {
  const [used, setUsed] = useState(props.open);
  if (props.open && !used) setUsed(true);
  if (!used) return null;
  return (
    <Suspense fallback={null}>
      <LazySheet {...props} />
    </Suspense>
  );
}

/** Fetches the sheet's code ahead of its first opening, for a caller with a quiet moment. */
export function preloadSettingsSheet(): void {
  void loadSheet();
}
