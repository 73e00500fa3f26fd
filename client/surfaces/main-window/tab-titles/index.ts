export { TabTitles } from './tab-titles.tsx';
