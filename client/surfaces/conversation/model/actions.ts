// The conversation's actions as records: label, shortcut, whether they may run. The Tools menu,
// the keyboard and tests read the same list.

export type ConversationActionId = 'search' | 'chats' | 'library' | 'new-chat' | 'copy-chat' | 'details' | 'settings' | 'export' | 'agent-tools';

export interface ConversationAction {
  id: ConversationActionId;
  label: string;
  /** The key with the platform's modifier, for example "F". */
  key: string | null;
  /** Needs the main window around the surface (the deck, the tabs, the sheets). */
  window?: true;
  /** Offered only in the developer experience. */
  developer?: true;
}

export const conversationActions: readonly ConversationAction[] = Object.freeze([
  { id: 'search', label: 'Search', key: 'F' },
  { id: 'chats', label: 'Chats', key: null, window: true },
  { id: 'library', label: 'Library', key: null, window: true },
  { id: 'new-chat', label: 'New chat', key: null },
  { id: 'copy-chat', label: 'Copy chat', key: null },
  { id: 'details', label: 'Details', key: 'I', window: true },
  { id: 'settings', label: 'Settings', key: ',', window: true },
  { id: 'export', label: 'Export', key: null },
  { id: 'agent-tools', label: 'Agent tools', key: null, window: true, developer: true },
]);

/** The actions offered where the surface stands: the window's only inside one, the developer's only to them. */
export function offeredActions(inWindow: boolean, developer: boolean): ConversationAction[] {
  return conversationActions.filter((action) => (inWindow || !action.window) && (developer || !action.developer));
}

export type ModifierPlatform = 'mac' | 'other';

export function shortcutText(key: string, platform: ModifierPlatform): string {
  return platform === 'mac' ? `⌘${key}` : `Ctrl+${key}`;
}

/** An action's label carries its shortcut in brackets when it has one. */
export function actionLabel(action: ConversationAction, platform: ModifierPlatform): string {
  return action.key ? `${action.label} (${shortcutText(action.key, platform)})` : action.label;
}

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** The action a key press asks for on this platform. */
export function actionForKey(press: KeyPress, platform: ModifierPlatform): ConversationActionId | null {
  const modifier = platform === 'mac' ? press.metaKey : press.ctrlKey;
  if (!modifier || press.altKey || press.shiftKey) return null;
  // Only the surface's own keys: the window binds its own (settings, details).
  for (const action of conversationActions) {
    if (action.window || !action.key) continue;
    if (press.key.toLowerCase() === action.key.toLowerCase()) return action.id;
  }
  return null;
}

export function titleScrim(frameWidth: number, nameLength: number, compact: boolean): number {
  return Math.min(frameWidth, Math.max(250, Math.min(520, 84 + nameLength * (compact ? 11 : 18))));
}

/** The title's scale and opacity as the thread scrolls from 0 to 220 px. */
export function titleShrink(scrollTop: number, reducedMotion: boolean): { scale: number; opacity: number; scrim: number } {
  const t = reducedMotion ? 1 : Math.min(1, Math.max(0, scrollTop / 220));
  return { scale: 1 - 0.38 * t, opacity: 1 - 0.55 * t, scrim: Math.min(1, Math.max(0, scrollTop / 48)) };
}

/** The shortcut buttons' sizes as the thread scrolls from 12 to 132 px: the Tools pill's width and
 * the round button's diameter. */
export function shortcutShrink(scrollTop: number): { progress: number; pillWidth: number; roundSize: number } {
  const progress = Math.min(1, Math.max(0, (scrollTop - 12) / 120));
  return { progress, pillWidth: 104 - 52 * progress, roundSize: 48 - 16 * progress };
}

/** Past this scroll a press on a shortcut first jumps the thread, as the title does. */
export const SHORTCUT_JUMP_SCROLL = 8;

export const UNAVAILABLE_SUFFIX = ' is unavailable in this mode';

export const JUMP_SUFFIX = ' — jump to the start or the end of this conversation';
