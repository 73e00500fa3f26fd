export { MediaBrowser, MEDIA_BROWSER, CLOSE_MEDIA_BROWSER, OPEN_FULL_LIBRARY } from './media-browser.tsx';
export { useMediaLibrary, type MediaLibrary } from './use-media-library.tsx';
export { LIBRARY_FAILED, type LibraryMenuPhase } from './library-menu.ts';
