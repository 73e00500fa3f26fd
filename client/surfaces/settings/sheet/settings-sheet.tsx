// The settings sheet with the sections this build has. Connections, appearance and data join
// the list as their surfaces are built; until then they are not offered at all.
import type { SheetSection } from './sheet-shell.tsx';
import { SheetShell } from './sheet-shell.tsx';
import { PersonasSection } from '../personas-section/index.ts';

export interface SettingsSheetProps {
  open: boolean;
  onClose(): void;
  returnFocusTo?: HTMLElement | null;
}

export const settingsSections: readonly SheetSection[] = Object.freeze([
  { id: 'personas', label: 'personas', render: () => <PersonasSection /> },
]);

export default function SettingsSheetView(props: SettingsSheetProps) {
  return <SheetShell {...props} sections={settingsSections} />;
}
