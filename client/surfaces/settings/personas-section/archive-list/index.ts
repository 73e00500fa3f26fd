export { ArchiveList } from './archive-list.tsx';
