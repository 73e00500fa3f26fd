// A Vite server over the repository, for suites that load the client's own modules (adapters,
// surfaces) into a real browser page: `await import('/client/store/...')` inside page.evaluate.
import { createServer, type ViteDevServer } from 'vite';
import react from '@vitejs/plugin-react';
import { repoRoot } from './paths.ts';
import { defaultChatServiceBase } from '../../client/vite.config.ts';

export interface ModuleServer {
  origin: string;
  /** A blank page of the server's origin to navigate to before importing modules. */
  blankPage: string;
  stop(): Promise<void>;
}

export async function startModuleServer(): Promise<ModuleServer> {
  const server: ViteDevServer = await createServer({
    root: repoRoot,
    configFile: false,
    logLevel: 'error',
    plugins: [react()],
    define: { __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify(defaultChatServiceBase) },
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
    // React ships CommonJS; pre-bundling it lets suites render components through loadModules.
    optimizeDeps: {
      noDiscovery: true,
      include: ['react', 'react/jsx-runtime', 'react/jsx-dev-runtime', 'react-dom', 'react-dom/client'],
    },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('module server has no TCP address');
  const origin = `http://127.0.0.1:${address.port}`;
  return { origin, blankPage: `${origin}/tests/support/blank.html`, stop: () => server.close() };
}

/**
 * Imports client modules into the page and keeps them on `window.__modules` under the given names.
 * The import runs from a string because Vitest rewrites `import()` inside functions handed to
 * page.evaluate. Afterwards: `page.evaluate(() => (window as any).__modules.store.open())`.
 */
export async function loadModules(
  page: { evaluate(expression: string): Promise<unknown> },
  modules: Record<string, string>,
): Promise<void> {
  const entries = Object.entries(modules)
    .map(([name, path]) => `[${JSON.stringify(name)}, await import(${JSON.stringify(path)})]`)
    .join(', ');
  await page.evaluate(
    `(async () => { window.__modules = Object.assign(window.__modules ?? {}, Object.fromEntries([${entries}])); })()`,
  );
}
