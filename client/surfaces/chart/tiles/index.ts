export { ChartSections } from './chart-sections.tsx';
export { MediaExpanded, type MediaState } from './media-tile.tsx';
