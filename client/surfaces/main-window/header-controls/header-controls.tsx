// The controls the sidebar's header and, in the compact class, the conversation's title row
// share: new conversation, browse and settings. Their labels come from the action records.
import { navAction, runAction, type ActionId } from '../model/actions.ts';
import { Back, Browse, Gear, Plus } from '../icons.tsx';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';
import { TabSwitch } from '../tab-switch/index.ts';
import './header-controls.css';

export type ControlSize = 'full' | 'unit' | 'compact';

function useActionButton(id: ActionId) {
  const { nav, platform } = useMainWindow();
  const label = useNavigation((state) => navAction(id).label(state, platform));
  const enabled = useNavigation((state) => navAction(id).enabled({ state, nav }));
  return { label, enabled, run: () => runAction(id, nav) };
}

export function NewConversationButton(props: { size: ControlSize }) {
  const { label, enabled, run } = useActionButton('new-conversation');
  return (
    <button type="button" className="header-control header-control--new" data-size={props.size} aria-label={label} title={label} aria-disabled={!enabled || undefined} onClick={run}>
      <Plus />
      {props.size === 'full' ? <span className="header-control__text">New conversation</span> : null}
    </button>
  );
}

export function BrowseButton(props: { size: ControlSize }) {
  const { label, run } = useActionButton('browse');
  const open = useNavigation((state) => state.deck !== 'closed');
  return (
    <button type="button" className="header-control" data-size={props.size} data-active={open || undefined} aria-label={label} title={label} onClick={run}>
      {open ? <Back /> : <Browse />}
    </button>
  );
}

export function SettingsButton(props: { size: ControlSize }) {
  const { label, run } = useActionButton('settings');
  const open = useNavigation((state) => state.sheet.kind === 'settings');
  return (
    <button type="button" className="header-control" data-size={props.size} aria-label={label} title={label} aria-pressed={open} onClick={run}>
      <Gear />
    </button>
  );
}

/**
 * The trailing controls as the conversation's title row holds them in the compact class, led by
 * the tab switch: in the column layout the title row is where the Chat tab's switch lives.
 */
export function CompactControls() {
  return (
    <div className="compact-controls">
      <span className="compact-controls__tabs">
        <TabSwitch />
      </span>
      <BrowseButton size="compact" />
      <NewConversationButton size="compact" />
      <SettingsButton size="compact" />
    </div>
  );
}
