import tseslint from 'typescript-eslint';
import { layersPlugin } from './tools/lint/layers.js';

// Browser globals a pure module must not touch; such code belongs in a `*.browser.ts` adapter.
const browserGlobals = [
  'window', 'document', 'navigator', 'localStorage', 'sessionStorage', 'indexedDB', 'location',
  'fetch', 'BroadcastChannel', 'matchMedia', 'requestAnimationFrame', 'cancelAnimationFrame',
  'history', 'alert', 'confirm', 'HTMLElement', 'URL.createObjectURL',
].map((name) => ({ name, message: 'Pure modules take browser facilities through an adapter (*.browser.ts).' }));

export default tseslint.config(
  { ignores: ['build/**', 'build-*/**', 'node_modules/**', 'bench/.scratch/**'] },
  ...tseslint.configs.recommended,
  {
    rules: {
      '@typescript-eslint/consistent-type-imports': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['client/**/*.ts', 'client/**/*.tsx'],
    plugins: { layers: layersPlugin },
    rules: { 'layers/layer-order': 'error' },
  },
  {
    // Pure logic: no React, no DOM. Tested in Node.
    files: ['client/**/*.ts'],
    ignores: ['client/**/*.browser.ts', 'client/**/*.test.ts', 'client/**/*.browser.test.ts', 'client/vite.config.ts'],
    rules: {
      'no-restricted-imports': ['error', {
        patterns: [
          { group: ['react', 'react-dom', 'react-dom/*', 'react-router', 'motion', 'motion/*', 'react-markdown'], message: 'Pure modules import no React; put components in surfaces/ or frame/ as .tsx.' },
          { group: ['*.browser', '*.browser.ts', './*.browser', '../*/*.browser'], message: 'Pure modules depend on adapters through interfaces, not on the adapters themselves.' },
        ],
      }],
      'no-restricted-globals': ['error', ...browserGlobals],
    },
  },
);
