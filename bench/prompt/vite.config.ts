// Builds the prompt benchmarks into one Node script, so that they run under plain `node` with
// nothing of the test runner in the way.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const repo = fileURLToPath(new URL('../..', import.meta.url));

export default defineConfig({
  root: repo,
  logLevel: 'warn',
  define: { __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify('https://127.0.0.1:47821') },
  build: {
    ssr: `${repo}bench/prompt/prompt-bench.ts`,
    outDir: `${repo}bench/.scratch/prompt`,
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: { output: { entryFileNames: 'prompt-bench.mjs' } },
  },
  ssr: { noExternal: true },
});
