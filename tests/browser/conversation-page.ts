// Serves the conversation harness as one page, with the chat endpoint on the same origin: each
// chat request is answered from the suite's script, frame by frame as the suite releases them,
// as the chat service streams them.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { existsSync, readFileSync } from 'node:fs';
import type { Browser, Page } from 'playwright-core';
import { bundleHarness } from '../support/bundle-harness.ts';
import { launchChromium } from '../support/chromium.ts';
import { repoRoot } from '../support/paths.ts';

export const delta = (text: string): string => `event: delta\ndata: ${JSON.stringify({ text })}\n\n`;
export const done = 'event: done\ndata: {"servedModel":"scripted","provider":"suite"}\n\n';

/** One chat request held open: the suite writes its frames and ends it. */
export interface HeldReply {
  body: { messages: { role: string; content: string }[]; modelId: string };
  write(frame: string): void;
  end(frame?: string): void;
}

export interface ConversationPages {
  open(options?: Record<string, unknown>, viewport?: { width: number; height: number }, scheme?: 'light' | 'dark'): Promise<Page>;
  /** The next chat request, once it has arrived. */
  nextReply(): Promise<HeldReply>;
  close(): Promise<void>;
}

export function pageErrors(page: Page): string[] {
  return (page as unknown as { errors: string[] }).errors;
}

export async function startConversationPages(): Promise<ConversationPages> {
  const harness = await bundleHarness('tests/browser/conversation-harness.tsx', 'conversationHarness');
  const publicDir = join(repoRoot, 'assets', 'public');
  const arrived: HeldReply[] = [];
  const waiting: ((reply: HeldReply) => void)[] = [];
  const open = new Set<ServerResponse>();

  const onChat = (req: IncomingMessage, res: ServerResponse) => {
    let text = '';
    req.setEncoding('utf8');
    req.on('data', (chunk: string) => (text += chunk));
    req.on('end', () => {
      res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-store' });
      res.flushHeaders();
      open.add(res);
      res.on('close', () => open.delete(res));
      const held: HeldReply = {
        body: JSON.parse(text) as HeldReply['body'],
        write: (frame) => void res.write(frame),
        end: (frame) => {
          if (frame) res.write(frame);
          res.end();
        },
      };
      const taker = waiting.shift();
      if (taker) taker(held);
      else arrived.push(held);
    });
  };

  const server: Server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://x');
    if (url.pathname === '/api/chat' && req.method === 'POST') return onChat(req, res);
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
      (page as unknown as { errors: string[] }).errors = errors;
      await page.goto(origin);
      await page.evaluate((o) => {
        const w = window as unknown as { surface: unknown; conversationHarness: { mount(o: unknown): unknown } };
        w.surface = w.conversationHarness.mount(o);
      }, options);
      return page;
    },
    nextReply() {
      const ready = arrived.shift();
      if (ready) return Promise.resolve(ready);
      return new Promise((resolve) => waiting.push(resolve));
    },
    async close() {
      await browser.close();
      for (const res of open) res.destroy();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
