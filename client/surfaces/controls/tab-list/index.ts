export { TabList, type TabListProps } from './tab-list.tsx';
