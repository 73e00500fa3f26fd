// The tab switch: the current tab's title with a chevron, opening the "Switch view" menu. Its
// titles cross-fade as the tab strip moves.
import { useRef } from 'react';
import { ChevronDown } from '../icons.tsx';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';
import type { Tab } from '../model/tab-strip.ts';
import { StripTitles } from './strip-titles.tsx';
import { TabMenu } from './tab-menu.tsx';
import './tab-switch.css';

/** The Agents tab shows as Chat on the switch. */
const switchTitle = (tab: Tab) => (tab === 'library' ? 'LIBRARY' : 'CHAT');

export function TabSwitch(props: { folded?: boolean }) {
  const { nav } = useMainWindow();
  const open = useNavigation((state) => state.tabMenuOpen);
  const tab = useNavigation((state) => state.tab);
  const button = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button
        ref={button}
        type="button"
        className="tab-switch"
        data-folded={props.folded ? 'true' : undefined}
        title="Switch view"
        aria-label="Switch view"
        aria-haspopup="menu"
        aria-expanded={open}
        data-tab={tab}
        onClick={() => (open ? nav.closeTabMenu() : nav.openTabMenu())}
      >
        <StripTitles className="tab-switch__titles" titles={[switchTitle('chat'), switchTitle('library')]} />
        <ChevronDown />
      </button>
      {open ? <TabMenu anchor={button} /> : null}
    </>
  );
}
