export { MarkdownSurface, STILL_WRITING, type MarkdownSurfaceProps } from './markdown-surface.tsx';
