// The stream client over the platform's own fetch against a real local HTTP server.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createBrowserChatClient } from './chat.browser.ts';
import type { ChatRequest } from './types.ts';

const { collectChatReply, streamChat } = createBrowserChatClient();

type Route = (req: IncomingMessage, res: ServerResponse, body: string) => void;

const routes = new Map<string, Route>();
let server: Server;
let origin: string;

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (piece: string) => (body += piece));
    req.on('end', () => {
      const route = routes.get(new URL(req.url ?? '/', 'http://x').pathname);
      if (route) route(req, res, body);
      else res.writeHead(404).end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

let routeCount = 0;
/** Serves one route for the test and returns the endpoint that reaches it. */
function serve(route: Route): string {
  const path = `/case-${++routeCount}/api/chat`;
  routes.set(path, route);
  return origin + path;
}

const request: ChatRequest = {
  messages: [
    { role: 'user', content: 'Hello [PATIENT_1]', turnId: 'turn-local-1' },
    { role: 'assistant', content: 'Hi' },
  ],
  modelId: 'seek_eu',
  requestId: 'req-abc',
};

const sse = (event: string, data: unknown) => `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function streamHead(res: ServerResponse) {
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  res.flushHeaders();
}

describe('the chat stream against a real server', () => {
  it('posts the request as JSON with the merged headers, caller names lower-cased and winning', async () => {
    let seen: { method?: string; headers?: IncomingMessage['headers']; body?: string } = {};
    const endpoint = serve((req, res, body) => {
      seen = { method: req.method, headers: req.headers, body };
      streamHead(res);
      res.end(sse('done', { servedModel: 'deepseek-v4-pro', provider: 'qwen' }));
    });
    const outcome = await collectChatReply(request, {
      endpoint,
      headers: { ACCEPT: 'application/x-ndjson', 'X-Halvera-Experience': 'rovora' },
    });
    expect(outcome.status).toBe('complete');
    expect(seen.method).toBe('POST');
    expect(seen.headers?.['content-type']).toBe('application/json');
    expect(seen.headers?.accept).toBe('application/x-ndjson');
    expect(seen.headers?.['x-halvera-experience']).toBe('rovora');
    expect(seen.body).toBe(
      '{"messages":[{"role":"user","content":"Hello [PATIENT_1]","turnId":"turn-local-1"},{"role":"assistant","content":"Hi"}],"modelId":"seek_eu","requestId":"req-abc"}',
    );
  });

  it('hands each delta on as it arrives, before the rest of the reply is sent', async () => {
    let releaseRest!: () => void;
    const restMayFollow = new Promise<void>((resolve) => (releaseRest = resolve));
    const endpoint = serve(async (_req, res) => {
      streamHead(res);
      res.write(sse('delta', { text: 'Consider ' }));
      await restMayFollow;
      // The remaining frames in small pieces with pauses, one of them cut inside a character.
      const rest = Buffer.from(sse('delta', { text: 'é and ' }) + sse('delta', { text: 'ß' }) + sse('done', { servedModel: 'm', provider: 'p', usage: { outputTokens: 3 } }));
      for (let at = 0; at < rest.length; at += 7) {
        res.write(rest.subarray(at, at + 7));
        await sleep(2);
      }
      res.end();
    });
    const deltas: string[] = [];
    const outcome = await collectChatReply(request, {
      endpoint,
      onDelta: (piece) => {
        deltas.push(piece);
        if (deltas.length === 1) releaseRest();
      },
    });
    expect(deltas).toStrictEqual(['Consider ', 'é and ', 'ß']);
    expect(outcome).toStrictEqual({
      status: 'complete',
      text: 'Consider é and ß',
      done: { type: 'done', servedModel: 'm', provider: 'p', usage: { outputTokens: 3 } },
    });
  });

  it('a connection that breaks mid-stream fails and keeps the text received so far', async () => {
    const endpoint = serve(async (_req, res) => {
      streamHead(res);
      res.write(sse('delta', { text: 'Part one, ' }));
      await sleep(5);
      res.write(sse('delta', { text: 'part two' }) + 'event: del');
      await sleep(5);
      res.destroy();
    });
    const outcome = await collectChatReply(request, { endpoint });
    expect(outcome.status).toBe('failed');
    expect(outcome.text).toBe('Part one, part two');
    expect(outcome).toHaveProperty('reason');
    expect((outcome as { reason: string }).reason).not.toBe('');
  });

  it.each([
    [429, 'Too Many Requests', 'rate-limited'],
    [500, 'Internal Server Error', 'failed'],
  ])('status %i answers one "%s" error of kind %s', async (status, statusText, kind) => {
    const endpoint = serve((_req, res) => {
      res.writeHead(status, statusText, { 'content-type': 'text/event-stream' });
      res.end(sse('delta', { text: 'should not be read' }));
    });
    const events = [];
    for await (const event of streamChat(request, { endpoint })) events.push(event);
    expect(events).toStrictEqual([{ type: 'error', kind, reason: `HTTP ${status} ${statusText}` }]);
    expect(await collectChatReply(request, { endpoint })).toStrictEqual({
      status: 'failed',
      text: '',
      reason: `HTTP ${status} ${statusText}`,
    });
  });

  it('a 200 without a body ends as a failure', async () => {
    const empty = serve((_req, res) => {
      res.writeHead(200, { 'content-length': '0' });
      res.end();
    });
    const noContent = serve((_req, res) => {
      res.writeHead(204, 'No Content');
      res.end();
    });
    expect(await collectChatReply(request, { endpoint: empty })).toStrictEqual({
      status: 'failed',
      text: '',
      reason: 'Stream ended before completion',
    });
    expect(await collectChatReply(request, { endpoint: noContent })).toStrictEqual({
      status: 'failed',
      text: '',
      reason: 'HTTP 204 No Content',
    });
  });

  it('cancelled after three deltas: stopped with their text, and the server sees the connection go', async () => {
    let closed!: () => void;
    const serverSawClose = new Promise<void>((resolve) => (closed = resolve));
    const endpoint = serve(async (_req, res) => {
      res.on('close', () => closed());
      streamHead(res);
      for (let n = 1; !res.destroyed && n < 1000; n++) {
        res.write(sse('delta', { text: `${n} ` }));
        await sleep(3);
      }
      res.end();
    });
    const controller = new AbortController();
    let count = 0;
    const outcome = await collectChatReply(request, {
      endpoint,
      signal: controller.signal,
      onDelta: () => {
        if (++count === 3) controller.abort();
      },
    });
    expect(outcome).toStrictEqual({ status: 'stopped', text: '1 2 3 ', reason: 'Stopped by user' });
    await serverSawClose;
  });

  it('an unreachable service fails with the request function\'s message', async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((resolve) => closed.close(resolve));
    const outcome = await collectChatReply(request, { endpoint: `http://127.0.0.1:${port}/api/chat` });
    expect(outcome).toMatchObject({ status: 'failed', text: '' });
    expect((outcome as { reason: string }).reason).toMatch(/fetch failed/);
  });
});
