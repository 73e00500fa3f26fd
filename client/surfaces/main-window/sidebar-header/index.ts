export { SidebarHeader } from './sidebar-header.tsx';
