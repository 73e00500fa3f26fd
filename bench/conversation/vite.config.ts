// Builds the conversation benchmarks into Node scripts; Playwright stays a package of its own.
import { fileURLToPath, pathToFileURL } from 'node:url';
import { defineConfig } from 'vite';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const entries = ['streaming', 'long-conversation', 'stream-saves', 'start-workspace'];

export default defineConfig({
  root: repo,
  logLevel: 'warn',
  // The test support modules find the repository from their own address; bundled, that address
  // would be the bundle's, so it is pinned to where they live.
  define: { 'import.meta.url': JSON.stringify(pathToFileURL(`${repo}tests/support/paths.ts`).href) },
  build: {
    ssr: true,
    outDir: `${repo}bench/.scratch/conversation`,
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: {
      input: Object.fromEntries(entries.map((name) => [name, `${repo}bench/conversation/${name}-bench.ts`])),
      output: { entryFileNames: '[name]-bench.mjs' },
    },
  },
});
