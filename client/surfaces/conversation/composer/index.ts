export { Composer, COMPOSER_PLACEHOLDER, SEARCH_PLACEHOLDER, type ComposerHandle, type ComposerProps, type FileKind } from './composer.tsx';
