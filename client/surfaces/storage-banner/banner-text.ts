// What the storage banner says for each save status; shown only while saving on the device is
// not working.
import type { SaveStatus } from '../../store/snapshot.ts';

export interface BannerText {
  label: string;
  line: string;
}

export const BANNER_TEXTS: Readonly<Partial<Record<SaveStatus, BannerText>>> = {
  memory: {
    label: 'TEMPORARY SESSION',
    line: 'Halvera could not open its on-device library. Export your conversations before closing the app.',
  },
  error: {
    label: 'CHANGES NOT SAVED',
    line: 'Halvera could not save the latest changes on this device. Export your conversations before closing the app.',
  },
  // The stored library could not be read at start; it was kept apart, never written over.
  unreadable: {
    label: 'LIBRARY NOT READ',
    line: 'Halvera could not read its on-device library and has kept it as it was: nothing in it was overwritten. Export your conversations before closing the app.',
  },
};

export const EXPORT_BACKUP_LABEL = 'Export backup now';
export const COLLAPSE_LABEL = 'Collapse';
export const REOPEN_TITLE = 'On-device saving needs attention — press to reopen';

export function bannerTextFor(status: SaveStatus): BannerText | null {
  return BANNER_TEXTS[status] ?? null;
}
