// The header above the sidebar's list: tab switch and new conversation on full rows, then browse,
// settings and theme. Once the list is scrolled it folds into one row.
import type { ReactNode } from 'react';
import { ThemeControl } from '../../controls/theme-control.tsx';
import { BrowseButton, NewConversationButton, SettingsButton } from '../header-controls/index.ts';
import { foldedHeaderGrid, headerGrid, type HeaderControl } from '../model/sidebar-layout.ts';
import { useNavigation } from '../navigation-context.tsx';
import { TabSwitch } from '../tab-switch/index.ts';
import './sidebar-header.css';

export function SidebarHeader(props: { columnWidth: number }) {
  const folded = useNavigation((state) => state.headerFolded);
  const grid = folded ? foldedHeaderGrid(props.columnWidth) : headerGrid(props.columnWidth);
  const size = folded ? 'compact' : undefined;
  const controls: Record<HeaderControl, ReactNode> = {
    'tab-switch': <TabSwitch folded={folded} />,
    'new-conversation': <NewConversationButton size={size ?? 'full'} />,
    browse: <BrowseButton size={size ?? 'unit'} />,
    settings: <SettingsButton size={size ?? 'unit'} />,
    theme: <ThemeControl className="sidebar-header__theme" />,
  };
  return (
    <div className="sidebar-header" data-folded={folded || undefined} style={{ width: props.columnWidth, height: grid.height + 10 }}>
      {(Object.keys(controls) as HeaderControl[]).map((control) => {
        const box = grid.boxes[control];
        return (
          <div key={control} className="sidebar-header__cell" data-control={control} style={{ transform: `translate(${box.x}px, ${box.y}px)`, width: box.width, height: box.height }}>
            {controls[control]}
          </div>
        );
      })}
    </div>
  );
}
