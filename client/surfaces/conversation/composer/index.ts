export { Composer, COMPOSER_PLACEHOLDER, SEARCH_PLACEHOLDER, type ComposerHandle, type ComposerProps, type ModelChoice, type FileKind } from './composer.tsx';
