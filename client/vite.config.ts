import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const repo = fileURLToPath(new URL('..', import.meta.url));

// The chat service address is a build setting; the default build talks to the local service.
export const defaultChatServiceBase = 'https://127.0.0.1:47821';

export default defineConfig({
  root: `${repo}assets`,
  publicDir: `${repo}assets/public`,
  base: '/',
  plugins: [react()],
  define: {
    __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify(
      process.env.HALVERA_CHAT_SERVICE_BASE ?? defaultChatServiceBase,
    ),
  },
  build: {
    outDir: process.env.HALVERA_DIST_DIR ?? `${repo}build/dist-halvera-desktop`,
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
    target: 'es2022',
    modulePreload: { polyfill: false },
  },
});
