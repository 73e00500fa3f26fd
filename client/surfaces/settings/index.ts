// The settings sheet, for the main window.
//
// - `SettingsSheet` ({ open, onClose, returnFocusTo? }): the "Settings" dialog. Render it always
//   and drive it with `open`; its code is fetched on first opening and it renders nothing until
//   then. It opens on the personas section with focus on that tab, closes on Escape (unless a
//   handler inside consumed the key) and on "Done" (both call `onClose`), grows out of
//   `returnFocusTo` and gives focus back to it on closing, or to the element focused before it
//   opened, unless the user has put focus somewhere else by then.
// - `preloadSettingsSheet()`: fetches the sheet's code early, for an idle moment after start.
// - `settingsCommand`, `isSettingsShortcut(event, mac)`, `settingsShortcutLabel(mac)`: the
//   "Settings" command for the window's key handling and menus: Ctrl+, on Linux, ⌘, on macOS.
//
// The personas themselves (list, active persona, activate, choose a persona or a model, the
// persona of a reply) are the page's persona store, `useServices().personas`, read with
// `usePersonas()` from surfaces/personas/.
export { SettingsSheet, preloadSettingsSheet } from './settings-sheet-lazy.tsx';
export type { SettingsSheetProps } from './sheet/settings-sheet.tsx';
export { isSettingsShortcut, settingsCommand, settingsShortcutLabel, type ShortcutKeys } from './settings-command.ts';
