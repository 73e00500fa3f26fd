// The main window's user actions as records. Buttons, the tab menu, window keys, tooltips and
// tests all read this one registry, so a label, a shortcut or a refusal is written once.
import type { NavigationModel } from './navigation.ts';
import { browseLabel, openBoardId, TUCK_LABELS, type NavigationState } from './navigation-state.ts';
import { TAB_TITLES, type Tab } from './tab-strip.ts';

export type Platform = 'mac' | 'other';

export interface Shortcut {
  /** The key as `KeyboardEvent.key` gives it, lower case for letters. */
  key: string;
  /** Command on macOS, Control elsewhere. */
  primary: true;
}

export interface ActionContext {
  state: NavigationState;
  nav: NavigationModel;
}

export type ActionId =
  | 'settings'
  | 'chart'
  | 'browse'
  | 'new-conversation'
  | 'tab-chat'
  | 'tab-library'
  | 'tab-agents'
  | 'tuck'
  | 'exit-split';

export interface NavAction {
  id: ActionId;
  /** The label as the platform shows it, shortcut included where the label carries one. */
  label(state: NavigationState, platform: Platform): string;
  shortcut: Shortcut | null;
  enabled(context: ActionContext): boolean;
  run(context: ActionContext): void;
}

export function shortcutLabel(shortcut: Shortcut, platform: Platform): string {
  const key = shortcut.key.length === 1 ? shortcut.key.toUpperCase() : shortcut.key;
  return platform === 'mac' ? `⌘${key}` : `Ctrl+${key}`;
}

const SETTINGS_KEY: Shortcut = { key: ',', primary: true };
const CHART_KEY: Shortcut = { key: 'i', primary: true };

const tabAction = (tab: Tab): NavAction => ({
  id: `tab-${tab}` as ActionId,
  label: () => TAB_TITLES[tab],
  shortcut: null,
  enabled: ({ state }) => tab !== 'agents' || state.developer,
  run: ({ nav }) => nav.selectTab(tab),
});

export const NAV_ACTIONS: readonly NavAction[] = [
  {
    id: 'settings',
    label: (_state, platform) => `Settings (${shortcutLabel(SETTINGS_KEY, platform)})`,
    shortcut: SETTINGS_KEY,
    enabled: () => true,
    run: ({ nav }) => nav.toggleSheet('settings'),
  },
  {
    id: 'chart',
    label: (_state, platform) => `Conversation details (${shortcutLabel(CHART_KEY, platform)})`,
    shortcut: CHART_KEY,
    // On Library only an open board has a chart.
    enabled: ({ state }) => state.tab !== 'library' || openBoardId(state.libraryPlane) !== null,
    run: ({ nav }) => void nav.toggleChart(),
  },
  {
    id: 'browse',
    label: (state) => browseLabel(state),
    shortcut: null,
    enabled: ({ state }) => state.deck !== 'exiting',
    run: ({ nav }) => nav.browse(),
  },
  {
    id: 'new-conversation',
    label: () => 'New conversation',
    shortcut: null,
    enabled: ({ state }) => !state.creating && state.switching === null,
    run: ({ nav }) => void nav.createConversation(),
  },
  tabAction('chat'),
  tabAction('library'),
  tabAction('agents'),
  {
    id: 'tuck',
    label: (state) => (state.tucked ? TUCK_LABELS.show : TUCK_LABELS.tuck),
    shortcut: null,
    enabled: ({ state }) => state.layout === 'dock',
    run: ({ nav }) => nav.toggleTuck(),
  },
  {
    id: 'exit-split',
    label: () => 'Exit split view',
    shortcut: null,
    enabled: ({ state }) => state.tiles !== null,
    run: ({ nav }) => nav.exitSplit(),
  },
];

export function navAction(id: ActionId): NavAction {
  const action = NAV_ACTIONS.find((entry) => entry.id === id);
  if (!action) throw new Error(`no main window action "${id}"`);
  return action;
}

/** Runs the action when it is enabled; reports whether it ran. */
export function runAction(id: ActionId, nav: NavigationModel): boolean {
  const action = navAction(id);
  const context = { state: nav.getSnapshot(), nav };
  if (!action.enabled(context)) return false;
  action.run(context);
  return true;
}
