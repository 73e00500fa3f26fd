// The Tools orbit's action icons, on the conversation's 20-unit line grid.
import type { ReactNode } from 'react';
import { CopyIcon, Icon, InfoIcon, SearchIcon } from '../icons/index.ts';
import type { ConversationActionId } from '../model/actions.ts';

const ChatsIcon = () => (
  <Icon>
    <rect x="3.5" y="3.5" width="13" height="5" rx="1.8" />
    <rect x="3.5" y="11.5" width="13" height="5" rx="1.8" />
  </Icon>
);
const LibraryIcon = () => (
  <Icon>
    <rect x="3.5" y="3.5" width="5" height="13" rx="1.4" />
    <path d="M11.4 4.3l3.3-.9 2.9 11.9-3.3.9z" />
  </Icon>
);
const NewChatIcon = () => (
  <Icon>
    <path d="M10 5v10M5 10h10" />
  </Icon>
);
const SettingsIcon = () => (
  <Icon>
    <circle cx="10" cy="10" r="2.4" />
    <path d="M10 2.8v2.1M10 15.1v2.1M2.8 10h2.1M15.1 10h2.1M4.9 4.9l1.5 1.5M13.6 13.6l1.5 1.5M4.9 15.1l1.5-1.5M13.6 6.4l1.5-1.5" />
  </Icon>
);
const ExportIcon = () => (
  <Icon>
    <path d="M10 3.5v9M6.2 9l3.8 3.8L13.8 9M4 16.5h12" />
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
  chats: ChatsIcon,
  library: LibraryIcon,
  'new-chat': NewChatIcon,
  'copy-chat': CopyIcon,
  details: DetailsIcon,
  settings: SettingsIcon,
  export: ExportIcon,
  'agent-tools': AgentIcon,
};
