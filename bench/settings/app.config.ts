// Builds the benchmark's page for production: minified, the settings sheet split into the chunk
// that its first opening fetches.
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { defaultChatServiceBase } from '../../client/vite.config.ts';

const repo = fileURLToPath(new URL('../..', import.meta.url));

export default defineConfig({
  root: `${repo}bench/settings`,
  base: '/',
  logLevel: 'warn',
  plugins: [react()],
  define: { __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify(defaultChatServiceBase) },
  build: {
    outDir: `${repo}bench/.scratch/settings/app`,
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
