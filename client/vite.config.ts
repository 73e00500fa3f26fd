import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const repo = fileURLToPath(new URL('..', import.meta.url));

// The chat service address is a build setting; the default build talks to the local service.
export const defaultChatServiceBase = 'https://127.0.0.1:47821';

// The font packages list a WOFF file after each WOFF2 one. The web view reads WOFF2, so the
// fallback would never be requested, yet it would be carried in the executable (about 700 KB).
// Keeping only the WOFF2 sources of each @font-face rule, before Vite resolves their addresses,
// means the WOFF files are not even emitted.
const woff2Only = {
  postcssPlugin: 'halvera-woff2-only',
  OnceExit(root: { walkAtRules: (name: string, each: (rule: FontFaceRule) => void) => void }) {
    root.walkAtRules('font-face', (rule) => {
      rule.walkDecls('src', (declaration) => {
        const sources = declaration.value.split(/,(?![^(]*\))/).map((source) => source.trim());
        const kept = sources.filter((source) => !/format\(\s*["']?woff["']?\s*\)/i.test(source));
        const hasWoff2 = kept.some((source) => /format\(\s*["']?woff2["']?\s*\)/i.test(source));
        if (hasWoff2 && kept.length < sources.length) declaration.value = kept.join(', ');
      });
    });
  },
};

interface FontFaceRule {
  walkDecls: (name: string, each: (declaration: { value: string }) => void) => void;
}

export default defineConfig({
  root: `${repo}assets`,
  publicDir: `${repo}assets/public`,
  base: '/',
  plugins: [react()],
  css: { postcss: { plugins: [woff2Only] } },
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
