// Bundles a browser-suite harness (a .tsx entry with React and the client modules it exercises)
// into one classic script and its CSS, for suites that need a page without the module server.
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build, type Rollup } from 'vite';
import { repoRoot } from './paths.ts';
import { defaultChatServiceBase } from '../../client/vite.config.ts';

export async function bundleHarness(entry: string, globalName: string): Promise<{ js: string; css: string }> {
  const result = await build({
    configFile: false,
    root: repoRoot,
    logLevel: 'error',
    plugins: [react()],
    // Under Vitest the React plugin compiles for development, so React must match it.
    define: {
      'process.env.NODE_ENV': '"development"',
      __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify(defaultChatServiceBase),
    },
    build: {
      write: false,
      minify: false,
      cssCodeSplit: false,
      lib: { entry: join(repoRoot, entry), formats: ['iife'], name: globalName, fileName: 'harness' },
    },
  });
  const output = (Array.isArray(result) ? result[0] : result) as Rollup.RollupOutput;
  const js = output.output.find((o): o is Rollup.OutputChunk => o.type === 'chunk')!.code;
  const css = output.output.find((o): o is Rollup.OutputAsset => o.type === 'asset' && o.fileName.endsWith('.css'));
  return { js, css: css ? String(css.source) : '' };
}
