// Builds one benchmark into a single Node script, so that it runs under plain `node` (with
// --expose-gc where it measures memory) and nothing of the test runner in the way.
import { fileURLToPath } from 'node:url';
import { defineConfig, type UserConfig } from 'vite';
import { defaultChatServiceBase } from '../../client/vite.config.ts';

const repo = fileURLToPath(new URL('../..', import.meta.url));

export function nodeBenchConfig(name: string): UserConfig {
  return defineConfig({
    root: repo,
    logLevel: 'warn',
    define: { __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify(defaultChatServiceBase) },
    build: {
      ssr: `${repo}bench/${name}/${name}-bench.ts`,
      outDir: `${repo}bench/.scratch/${name}`,
      emptyOutDir: true,
      target: 'node20',
      minify: false,
      rollupOptions: { output: { entryFileNames: `${name}-bench.mjs` } },
    },
    ssr: { noExternal: true },
  });
}
