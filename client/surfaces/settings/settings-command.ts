// The "Settings" command as the main window's keys and menus name it: Ctrl+, on Linux, ⌘, on
// macOS.

export const settingsCommand = Object.freeze({ id: 'settings', label: 'Settings', key: ',' });

export interface ShortcutKeys {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export function isSettingsShortcut(event: ShortcutKeys, mac: boolean): boolean {
  if (event.key !== settingsCommand.key || event.altKey || event.shiftKey) return false;
  return mac ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
}

export function settingsShortcutLabel(mac: boolean): string {
  return mac ? '⌘,' : 'Ctrl+,';
}
