// Builds the SSE benchmark into one Node script, so that it runs under plain `node` with
// --expose-gc and nothing of the test runner in the way.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const repo = fileURLToPath(new URL('../..', import.meta.url));

export default defineConfig({
  root: repo,
  logLevel: 'warn',
  define: { __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify('https://127.0.0.1:47821') },
  build: {
    ssr: `${repo}bench/sse/sse-bench.ts`,
    outDir: `${repo}bench/.scratch/sse`,
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: { output: { entryFileNames: 'sse-bench.mjs' } },
  },
  ssr: { noExternal: true },
});
