// The catalogue over the platform's fetch against a real local HTTP server standing in for the
// chat service's four addresses, answering as each case needs.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { buildProfile } from '../../frame/edition.ts';
import { experienceHeaders } from '../../frame/experience.ts';
import { SELECTION_GONE, TEST_REFUSED, TEST_UNREACHABLE, createConnectionCatalogue, type ConnectionCatalogue } from './connection-catalogue.ts';

type Answer = (req: IncomingMessage, body: string) => { status: number; body: unknown; delayMs?: number };
let answer: Answer = () => ({ status: 404, body: {} });
const seen: { method: string; url: string; body: string; experience: string | undefined }[] = [];
let server: Server;
let chatUrl: string;

beforeAll(async () => {
  server = createServer((req: IncomingMessage, res: ServerResponse) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (piece: string) => (body += piece));
    req.on('end', () => {
      seen.push({ method: req.method ?? '', url: req.url ?? '', body, experience: req.headers['x-halvera-experience'] as string | undefined });
      const reply = answer(req, body);
      setTimeout(() => {
        if (res.destroyed) return;
        res.writeHead(reply.status, { 'content-type': 'application/json' }).end(typeof reply.body === 'string' ? reply.body : JSON.stringify(reply.body));
      }, reply.delayMs ?? 0);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  chatUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api/chat`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

let catalogue: ConnectionCatalogue | null = null;
afterEach(() => {
  catalogue?.dispose();
  seen.length = 0;
});

function open(url = chatUrl): ConnectionCatalogue {
  catalogue = createConnectionCatalogue({
    profile: buildProfile,
    fetch: (input, init) => fetch(input, init),
    chatUrl: url,
    experienceHeaders,
    wait: () => Promise.resolve(),
  });
  return catalogue;
}

const probeReply = {
  credentials: { source: 'server-env', connections: { eden: true } },
  runtimes: { ollama: { available: true, state: 'ready', detail: 'Running', models: [{ id: 'llama3' }] } },
};

describe('the connection catalogue against a service', () => {
  it('a refresh checks, then holds each allowed connection state; a 500 makes every one unreachable', async () => {
    answer = () => ({ status: 200, body: probeReply });
    const c = open();
    const refreshing = c.refresh();
    expect(c.getSnapshot().checking).toBe(true);
    await refreshing;
    const state = c.getSnapshot();
    expect(state.checking).toBe(false);
    expect(state.probe.eden).toBe('server-keyed');
    expect(seen[0]).toMatchObject({ method: 'GET', url: '/api/chat?probe=1' });

    answer = () => ({ status: 500, body: {} });
    await c.refresh();
    expect(Object.values(c.getSnapshot().probe).every((probe) => probe === 'unreachable')).toBe(true);
    expect(c.getSnapshot().snapshot.reachable).toBe(false);
  });

  it('a newer refresh supersedes a running one, whose result is dropped', async () => {
    let calls = 0;
    answer = () => ({ status: 200, body: probeReply, delayMs: ++calls === 1 ? 150 : 0 });
    const c = open();
    const first = c.refresh();
    const second = c.refresh();
    expect(await first).toBeNull();
    expect((await second)?.reachable).toBe(true);
  });

  it('the experience travels as its header and a change starts over', async () => {
    answer = () => ({ status: 200, body: probeReply });
    const c = open();
    c.setExperience('rovora');
    await expect.poll(() => c.getSnapshot().checking).toBe(false);
    expect(seen.at(-1)?.experience).toBe('rovora');
  });

  it('a test passes only on a 2xx with ok exactly true, and says why otherwise', async () => {
    const c = open();
    answer = (req) => (req.method === 'POST' ? { status: 200, body: { ok: true, model: 'gpt' } } : { status: 200, body: probeReply });
    expect(await c.testConnection('eden')).toEqual({ kind: 'passed', model: 'gpt' });
    expect(seen.find((r) => r.method === 'POST')?.url).toBe('/api/chat?test=eden');
    answer = (req) => (req.method === 'POST' ? { status: 200, body: {} } : { status: 200, body: probeReply });
    expect(await c.testConnection('eden')).toEqual({ kind: 'failed', reason: TEST_REFUSED });
    answer = (req) => (req.method === 'POST' ? { status: 403, body: { ok: false, reason: 'Not in this edition.' } } : { status: 200, body: probeReply });
    expect(await c.testConnection('eden')).toEqual({ kind: 'failed', reason: 'Not in this edition.' });
    expect(await open('http://127.0.0.1:1/api/chat').testConnection('eden')).toEqual({ kind: 'failed', reason: TEST_UNREACHABLE });
  });

  it('selecting a model the last probe does not list sends nothing and says so; a listed one posts and refreshes', async () => {
    answer = () => ({ status: 200, body: probeReply });
    const c = open();
    await c.refresh();
    seen.length = 0;
    expect(await c.selectLocalModel('ollama', 'gone')).toBe(false);
    expect(c.getSnapshot().selectionError).toBe(SELECTION_GONE);
    expect(seen).toEqual([]);

    expect(await c.selectLocalModel('ollama', 'llama3')).toBe(true);
    expect(seen[0]).toMatchObject({ method: 'POST', url: '/api/local-models/select', body: '{"connection":"ollama","model":"llama3"}' });
    expect(seen[1]?.url).toBe('/api/chat?probe=1');
    expect(c.getSnapshot()).toMatchObject({ selecting: null, selectionError: null });

    answer = (req) => (req.method === 'POST' ? { status: 409, body: { error: 'Busy loading.' } } : { status: 200, body: probeReply });
    expect(await c.selectLocalModel('ollama', 'llama3')).toBe(false);
    expect(c.getSnapshot().selectionError).toBe('Busy loading.');
  });
});
