// The two pages a conversation benchmark drives, behind one small interface: the real client
// build in Chromium, served by the development server over the host's embedded table, and the
// real host window (WebKitGTK) started by WebKitWebDriver under the virtual display. Both talk to
// the real chat service on the built port; page scripts run through the driver in both.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium } from '../../tests/support/chromium.ts';
import { startEmbeddedServer, type EmbeddedServer } from '../../tests/support/embedded-server.ts';
import { openHostWindow, type HostWindow } from '../../tests/host/host-session.ts';
import { repoRoot } from '../../tests/support/paths.ts';

export type Engine = 'chromium' | 'webkit';

export interface BenchPage {
  engine: Engine;
  /** Runs an async function body in the page with `args` in scope; resolves to what it returns. */
  run<T>(body: string, args?: unknown): Promise<T>;
  /** A new page life of the same origin and storage; resolves once the board has loaded. */
  reload(): Promise<void>;
  screenshot(path: string): Promise<void>;
  /** Chromium's page, for tracing. */
  chromium: Page | null;
  close(): Promise<void>;
}

export const VIEWPORT = { width: 1280, height: 860 };

const probeText = readFileSync(join(repoRoot, 'bench/conversation/page-probe.js'), 'utf8');

export const BOARD_READY = `
  for (let i = 0; i < 600; i += 1) {
    if (document.querySelector('.board-root[data-board="ready"] .main-window')) return true;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error('the board did not load within 15 s');`;

export async function installProbe(page: BenchPage): Promise<void> {
  await page.run(`${probeText}\nreturn true;`);
}

export interface ChromiumPages {
  open(): Promise<BenchPage>;
  origin: string;
  stop(): Promise<void>;
}

/** The development server over the host's embedded table: the real client build, as the host serves it. */
export const startClientServer = (): Promise<EmbeddedServer> => startEmbeddedServer();

/**
 * One Chromium trusting exactly the chat service's certificate, over the development server;
 * every page gets a fresh context (fresh storage). Stopping it stops the server too.
 */
export async function startChromiumPages(server: EmbeddedServer, trustSpki: string): Promise<ChromiumPages> {
  const browser: Browser = await launchChromium([`--ignore-certificate-errors-spki-list=${trustSpki}`]);
  return {
    origin: server.origin,
    async open() {
      // The host hands the web view its files from memory; asked for Brotli, the development
      // server would compress every response afresh, which says nothing about the client.
      const context: BrowserContext = await browser.newContext({ viewport: VIEWPORT, extraHTTPHeaders: { 'accept-encoding': 'identity' } });
      const page = await context.newPage();
      const errors: string[] = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      await page.goto(`${server.origin}/`);
      const bench: BenchPage = {
        engine: 'chromium',
        chromium: page,
        run: <T>(body: string, args?: unknown) => page.evaluate(`(async (args) => { ${body} })(${JSON.stringify(args ?? null)})`) as Promise<T>,
        async reload() {
          await page.reload();
          await bench.run(BOARD_READY);
        },
        async screenshot(path) {
          await page.screenshot({ path });
        },
        close: () => context.close(),
      };
      await bench.run(BOARD_READY);
      return bench;
    },
    async stop() {
      await browser.close();
      await server.stop();
    },
  };
}

/** The real window: the host binary started by WebKitWebDriver, trusting the chat service. */
export async function openRealWindow(chatServiceCertificate: string): Promise<BenchPage & { host: HostWindow }> {
  const host = await openHostWindow({ chatServiceCertificate });
  const { session, driver } = host;
  // A reply is waited for from Node, never inside one script; the default 30 s is still short
  // for seeding a large board through the driver.
  await fetch(`${driver.origin}/session/${session.id}/timeouts`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ script: 300_000 }),
  });
  const bench = {
    engine: 'webkit' as const,
    chromium: null,
    host,
    run: <T>(body: string, args?: unknown) => session.executeAsync<T>(`const args = arguments[0];\n${body}`, args ?? null),
    async reload() {
      await session.refresh();
      await session.waitFor<boolean>('return document.readyState === "complete"', 20_000);
      await bench.run(BOARD_READY);
    },
    async screenshot(path: string) {
      execFileSync('import', ['-window', 'root', path]);
    },
    close: () => host.close(),
  };
  await session.waitFor<boolean>('return document.readyState === "complete"', 20_000);
  await bench.run(BOARD_READY);
  return bench;
}

export function engineLabel(engine: Engine): string {
  return engine === 'chromium' ? 'Chromium (client build over the development server)' : 'real window (WebKitGTK, started by WebKitWebDriver)';
}
