// Builds the store benchmark into one Node script; Playwright and Vite stay packages of their own.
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
    ssr: `${repo}bench/store/store-bench.ts`,
    outDir: `${repo}bench/.scratch/store`,
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: { output: { entryFileNames: 'store-bench.mjs' } },
  },
});
