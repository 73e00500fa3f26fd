export { BrowseButton, CompactControls, NewConversationButton, SettingsButton, type ControlSize } from './header-controls.tsx';
