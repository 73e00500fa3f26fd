// Keys of the main window: the window-wide ones (settings, chart, Escape) and the deck's own.
// Each answers whether it took the key, so the view knows when to stop the browser's default.
import { NAV_ACTIONS, runAction } from './actions.ts';
import type { NavigationModel } from './navigation.ts';

export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const primary = (input: KeyInput) => input.ctrlKey || input.metaKey;

export function windowKey(nav: NavigationModel, input: KeyInput): boolean {
  if (input.key === 'Escape') return !primary(input) && nav.escape();
  if (!primary(input) || input.altKey || input.shiftKey) return false;
  const key = input.key.length === 1 ? input.key.toLowerCase() : input.key;
  const action = NAV_ACTIONS.find((entry) => entry.shortcut?.key === key);
  if (!action) return false;
  // A shortcut whose action is refused is still the main window's key: the browser gets nothing.
  runAction(action.id, nav);
  return true;
}

/** The deck's keys; none of them with Command or Control. */
export function deckKey(nav: NavigationModel, input: KeyInput): boolean {
  if (nav.getSnapshot().deck !== 'open' || primary(input)) return false;
  const slot = nav.deckSlot();
  const last = nav.deckSlots().length - 1;
  if (input.altKey) {
    if (input.key === 'ArrowUp' || input.key === 'ArrowDown') {
      nav.moveDeckConversation(input.key === 'ArrowUp' ? -1 : 1);
      return true;
    }
    return false;
  }
  switch (input.key) {
    case 'ArrowDown':
    case 'ArrowRight':
      nav.focusDeckSlot(slot + 1);
      return true;
    case 'ArrowUp':
    case 'ArrowLeft':
      nav.focusDeckSlot(slot - 1);
      return true;
    case 'Home':
      nav.focusDeckSlot(0);
      return true;
    case 'End':
      nav.focusDeckSlot(last);
      return true;
    case 'Enter':
    case ' ':
      nav.activateDeckSlot(slot);
      return true;
    case 'Backspace':
    case 'Delete': {
      const entry = nav.deckSlots()[slot];
      if (entry?.kind === 'conversation') nav.pressDelete(entry.conversation.id);
      return true;
    }
    default:
      return false;
  }
}
