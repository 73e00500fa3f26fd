// The tab titles plane of the column layout: the current tab's name at the top centre, opening
// the same "Switch view" menu as the sidebar's switch.
import { TabSwitch } from '../tab-switch/index.ts';
import './tab-titles.css';

export function TabTitles() {
  return (
    <div className="tab-titles">
      <TabSwitch />
    </div>
  );
}
