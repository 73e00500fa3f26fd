// Builds the real-window settings benchmark into one Node script.
import { fileURLToPath, pathToFileURL } from 'node:url';
import { defineConfig } from 'vite';

const repo = fileURLToPath(new URL('../..', import.meta.url));

export default defineConfig({
  root: repo,
  logLevel: 'warn',
  // The test support modules find the repository from their own address; bundled, that address
  // would be the bundle's, so it is pinned to where they live.
  define: { 'import.meta.url': JSON.stringify(pathToFileURL(`${repo}tests/support/paths.ts`).href) },
  build: {
    ssr: `${repo}bench/settings/window-bench.ts`,
    outDir: `${repo}bench/.scratch/settings/window`,
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: { output: { entryFileNames: 'window-bench.mjs' } },
  },
});
