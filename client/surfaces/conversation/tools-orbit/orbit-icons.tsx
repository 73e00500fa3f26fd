// The Tools orbit's action icons, on the 20-unit line grid; the window's own where it draws the
// same action (browse, new, settings, download), so one action looks the same everywhere.
import type { ReactNode } from 'react';
import { CopyIcon, Icon, InfoIcon, SearchIcon } from '../icons/index.ts';
import { Browse, Download, Gear, Plus } from '../../main-window/icons.tsx';
import type { ConversationActionId } from '../model/actions.ts';

const LibraryIcon = () => (
  <Icon>
    <rect x="3.5" y="3.5" width="5" height="13" rx="1.4" />
    <path d="M11.4 4.3l3.3-.9 2.9 11.9-3.3.9z" />
  </Icon>
);
const AgentIcon = () => (
  <Icon>
    <rect x="4" y="6.5" width="12" height="9" rx="3" />
    <path d="M10 3.5v3M7.8 11h.01M12.2 11h.01" />
  </Icon>
);
const DetailsIcon = () => <InfoIcon />;

export const ORBIT_ICONS: Record<ConversationActionId, () => ReactNode> = {
  search: SearchIcon,
  chats: Browse,
  library: LibraryIcon,
  'new-chat': Plus,
  'copy-chat': CopyIcon,
  details: DetailsIcon,
  settings: Gear,
  export: Download,
  'agent-tools': AgentIcon,
};
