// The storage banner: centred at the top of the window above every other layer while the device
// is not keeping the user's work. Every change of status opens it again.
import { useState, useSyncExternalStore } from 'react';
import type { SaveStatusSource } from '../../store/save-status.ts';
import type { SaveStatus } from '../../store/snapshot.ts';
import { COLLAPSE_LABEL, EXPORT_BACKUP_LABEL, REOPEN_TITLE, bannerTextFor } from './banner-text.ts';
import './storage-banner.css';

export interface StorageBannerProps {
  status: SaveStatusSource;
  /** How a change of status reaches the banner (with a streaming reply's frame, not in a commit of its own). */
  deliver?: (notify: () => void) => void;
  /** The workspace backup; until it exists the button does nothing. */
  onExportBackup?: (() => void) | null;
}

export function useSaveStatus(source: SaveStatusSource, deliver?: (notify: () => void) => void): SaveStatus {
  return useSyncExternalStore(
    (onChange) => source.subscribe(() => (deliver ? deliver(onChange) : onChange())),
    () => source.read(),
    () => source.read(),
  );
}

export function StorageBanner({ status: source, deliver, onExportBackup = null }: StorageBannerProps) {
  const status = useSaveStatus(source, deliver);
  const [collapsed, setCollapsed] = useState(false);
  const [shownFor, setShownFor] = useState(status);
  // Reset while rendering, not after: a new status is never painted collapsed, not even once.
  if (shownFor !== status) {
    setShownFor(status);
    setCollapsed(false);
  }
  const text = bannerTextFor(status);
  if (!text) return null;
  return (
    <div className="storage-banner" role="status" aria-live="polite" data-status={status}>
      {collapsed ? (
        <button type="button" className="storage-banner__reopen" title={REOPEN_TITLE} onClick={() => setCollapsed(false)}>
          <span className="storage-banner__dot" aria-hidden="true" />
          <span className="storage-banner__label">{text.label}</span>
        </button>
      ) : (
        <div className="storage-banner__card">
          <span className="storage-banner__mark" aria-hidden="true">!</span>
          <div className="storage-banner__body">
            <span className="storage-banner__label">{text.label}</span>
            <p className="storage-banner__line">{text.line}</p>
            <div className="storage-banner__actions">
              <button type="button" className="storage-banner__export" onClick={() => onExportBackup?.()}>
                {EXPORT_BACKUP_LABEL}
              </button>
              <button type="button" className="storage-banner__collapse" onClick={() => setCollapsed(true)}>
                {COLLAPSE_LABEL}
              </button>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
