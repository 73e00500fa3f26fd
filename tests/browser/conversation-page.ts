// Serves the conversation harness as one page and opens it in Chromium for the surface suites.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { existsSync, readFileSync } from 'node:fs';
import type { Browser, Page } from 'playwright-core';
import { bundleHarness } from '../support/bundle-harness.ts';
import { launchChromium } from '../support/chromium.ts';
import { repoRoot } from '../support/paths.ts';

export interface ConversationPages {
  open(options?: Record<string, unknown>, viewport?: { width: number; height: number }, scheme?: 'light' | 'dark'): Promise<Page>;
  close(): Promise<void>;
}

export async function startConversationPages(): Promise<ConversationPages> {
  const harness = await bundleHarness('tests/browser/conversation-harness.tsx', 'conversationHarness');
  const publicDir = join(repoRoot, 'assets', 'public');
  const server: Server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://x');
    if (url.pathname === '/harness.js') {
      res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' }).end(harness.js);
      return;
    }
    const file = join(publicDir, url.pathname);
    if (url.pathname !== '/' && file.startsWith(publicDir) && existsSync(file)) {
      res.writeHead(200, { 'content-type': file.endsWith('.svg') ? 'image/svg+xml' : 'image/jpeg' }).end(readFileSync(file));
      return;
    }
    res.writeHead(200, { 'content-type': 'text/html' }).end(
      `<!doctype html><html><head><meta charset="utf-8"><style>${harness.css}</style><script src="/harness.js"></script></head><body style="background:var(--canvas)"></body></html>`,
    );
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const browser: Browser = await launchChromium();
  return {
    async open(options = {}, viewport = { width: 1280, height: 800 }, scheme = 'light') {
      const context = await browser.newContext({ viewport, colorScheme: scheme, permissions: ['clipboard-read', 'clipboard-write'] });
      const page = await context.newPage();
      const errors: string[] = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(origin);
      await page.evaluate((o) => {
        (window as unknown as { surface: unknown }).surface = (window as unknown as { conversationHarness: { mount(o: unknown): unknown } }).conversationHarness.mount(o);
      }, options);
      (page as unknown as { errors: string[] }).errors = errors;
      return page;
    },
    async close() {
      await browser.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
