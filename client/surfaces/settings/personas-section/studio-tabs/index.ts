export { StudioTabs, type StudioTabsProps } from './studio-tabs.tsx';
