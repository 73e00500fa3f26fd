export { StudioCard, metaLine } from './studio.tsx';
