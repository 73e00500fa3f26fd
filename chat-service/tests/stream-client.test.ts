// The client's own stream client against the real chat service over HTTPS on loopback: from
// Node trusting exactly the service's certificate, and from a page in Chromium across origins.
import { createServer, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createBrowserChatClient } from '../../client/conversation/stream/chat.browser.ts';
import type * as Chat from '../../client/conversation/stream/chat.browser.ts';
import type { ChatOutcome, ChatRequest } from '../../client/conversation/stream/types.ts';
import { rovoraProfile } from '../../client/frame/edition.ts';
import { launchChromium } from '../../tests/support/chromium.ts';

const { collectChatReply } = createBrowserChatClient();
import { loadModules, startModuleServer, type ModuleServer } from '../../tests/support/module-server.ts';
import { fetchTrusting, startChatService, type ChatService } from './service';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function ask(content: string, modelId = 'gemini_eu'): ChatRequest {
  return { messages: [{ role: 'user', content, turnId: 'turn-local-1' }], modelId, requestId: `req-${Date.now().toString(36)}` };
}

/** A small OpenAI-compatible upstream: streams the given pieces, then usage and the end. */
function startUpstream(pieces: string[], gapMs: number) {
  const state = { abandoned: 0, requests: [] as unknown[] };
  const server: Server = createServer((req, res: ServerResponse) => {
    let body = '';
    req.on('data', (piece: Buffer) => (body += piece.toString('utf8')));
    req.on('end', async () => {
      state.requests.push(JSON.parse(body));
      res.on('close', () => {
        if (!res.writableFinished) state.abandoned += 1;
      });
      res.writeHead(200, { 'content-type': 'text/event-stream' });
      const chunk = (delta: object, extra: object = {}) =>
        `data: ${JSON.stringify({ model: 'vertex/gemini-3.5-flash', choices: [{ index: 0, delta, finish_reason: null }], ...extra })}\n\n`;
      for (const piece of pieces) {
        if (res.destroyed) return;
        res.write(chunk({ content: piece }));
        await sleep(gapMs);
      }
      res.write(`data: ${JSON.stringify({ choices: [], usage: { prompt_tokens: 31, completion_tokens: pieces.length } })}\n\n`);
      res.end('data: [DONE]\n\n');
    });
  });
  return new Promise<{ url: string; state: typeof state; stop(): Promise<void> }>((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
        state,
        stop: () => {
          server.closeAllConnections();
          return new Promise((done) => server.close(() => done()));
        },
      }),
    ),
  );
}

describe('the stream client from Node, trusting only the service certificate', () => {
  it('a relayed reply arrives delta by delta and completes with the served model and usage', async () => {
    const upstream = await startUpstream(['The ', 'differentials ', 'include…'], 15);
    const service = await startChatService({ config: { upstreams: { eden: { baseUrl: upstream.url, key: 'sk-e2e' } } } });
    try {
      const seen: string[] = [];
      const outcome = await collectChatReply(ask('What could cause this?'), {
        endpoint: `${service.origin}/api/chat`,
        fetchImpl: fetchTrusting(service.certificate),
        headers: { 'x-halvera-experience': 'rovora' },
        onDelta: (delta) => seen.push(delta),
      });
      expect(outcome).toEqual({
        status: 'complete',
        text: 'The differentials include…',
        done: {
          type: 'done',
          servedModel: 'vertex/gemini-3.5-flash',
          provider: 'eden',
          requestId: expect.stringMatching(/^req-/),
          credentialSource: 'server-env',
          usage: { inputTokens: 31, outputTokens: 3 },
        },
      });
      expect(seen).toEqual(['The ', 'differentials ', 'include…']);
      // The edition's own clinical prompt goes in front; the client sends none and no turn ids leave.
      expect(upstream.state.requests).toEqual([
        expect.objectContaining({
          stream: true,
          messages: [
            { role: 'system', content: rovoraProfile.clinical.apparatus.systemPrompt },
            { role: 'user', content: 'What could cause this?' },
          ],
        }),
      ]);
    } finally {
      await service.stop();
      await upstream.stop();
    }
  });

  it('stopping after three deltas gives "stopped" and the upstream request is dropped at once', async () => {
    const upstream = await startUpstream(Array.from({ length: 200 }, (_, i) => `w${i} `), 25);
    const service = await startChatService({ config: { upstreams: { eden: { baseUrl: upstream.url, key: 'sk-e2e' } } } });
    try {
      const controller = new AbortController();
      let count = 0;
      const outcome = await collectChatReply(ask('Go on'), {
        endpoint: `${service.origin}/api/chat`,
        fetchImpl: fetchTrusting(service.certificate),
        signal: controller.signal,
        onDelta: () => {
          if (++count === 3) controller.abort();
        },
      });
      expect(outcome).toEqual({ status: 'stopped', text: 'w0 w1 w2 ', reason: 'Stopped by user' });
      for (let i = 0; i < 50 && upstream.state.abandoned === 0; i++) await sleep(10);
      expect(upstream.state.abandoned).toBe(1);
    } finally {
      await service.stop();
      await upstream.stop();
    }
  });

  it('a certificate other than the service’s own is not trusted', async () => {
    const service = await startChatService();
    const other = await startChatService();
    try {
      const outcome = await collectChatReply(ask('Hello'), {
        endpoint: `${service.origin}/api/chat`,
        fetchImpl: fetchTrusting(other.certificate),
      });
      expect(outcome.status).toBe('failed');
      expect(outcome.text).toBe('');
    } finally {
      await service.stop();
      await other.stop();
    }
  });
});

// Frames a scripted reply is made of.
const frame = (event: string, data: unknown) => `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;

const script = {
  replies: [
    { match: 'CASE-429', status: 429, contentType: 'application/json', body: '{"error":"slow"}' },
    { match: 'CASE-500', status: 500, contentType: 'application/json', body: '{}' },
    { match: 'CASE-400', status: 400, contentType: 'application/json', body: '{}' },
    { match: 'CASE-204', status: 204 },
    { match: 'CASE-REFUSED', chunks: [frame('delta', { text: 'I ' }), frame('error', { kind: 'refused', reason: 'Declined.' })] },
    // The pause before the drop lets the last delta be read before the connection fails: a browser
    // may drop data that arrives in the same read as the failure.
    {
      match: 'CASE-CLOSE',
      chunks: [frame('delta', { text: 'Half' }), { text: frame('delta', { text: ' a reply' }), delayMs: 30 }, { text: '', delayMs: 50 }],
      end: 'close',
    },
    { match: 'CASE-UNFINISHED', chunks: [frame('delta', { text: 'All but ' }), 'event: done\ndata: {"servedModel":"x","provider":"y"}'] },
    {
      match: 'CASE-MALFORMED',
      chunks: [
        'event: delta\ndata: {"text":\n\n',
        'data: {"text":"no event"}\n\n',
        'event: delta\r\ndata: {"tex',
        { base64: Buffer.from('t":"caf\u00e9 \u{1F600}"}\r\n\r\n').subarray(0, 12).toString('base64'), delayMs: 20 },
        { base64: Buffer.from('t":"caf\u00e9 \u{1F600}"}\r\n\r\n').subarray(12).toString('base64'), delayMs: 20 },
        frame('done', { servedModel: 's', provider: 'p', credentialSource: 'somewhere', usage: { costUsd: 0.01, inputTokens: 'x' } }),
        frame('delta', { text: 'after the end' }),
      ],
    },
    { match: 'CASE-STALL', chunks: [frame('delta', { text: 'a' }), frame('delta', { text: 'b' }), frame('delta', { text: 'c' })], end: 'stall' },
  ],
};

describe('the stream client in Chromium against the service across origins', () => {
  let modules: ModuleServer;
  let browser: Browser;
  let page: Page;
  let demo: ChatService;
  let scripted: ChatService;

  beforeAll(async () => {
    modules = await startModuleServer();
    demo = await startChatService({ config: { demo: { wordDelayMs: 1 } }, allowOrigins: [modules.origin] });
    scripted = await startChatService({ script, allowOrigins: [modules.origin] });
    // Chromium trusts these two certificates and no others, as the host trusts its service's.
    browser = await launchChromium([`--ignore-certificate-errors-spki-list=${demo.spkiHash},${scripted.spkiHash}`]);
    page = await browser.newPage();
    await page.goto(modules.blankPage);
    await loadModules(page, { chat: '/client/conversation/stream/chat.browser.ts' });
  });

  afterAll(async () => {
    await browser?.close();
    await demo?.stop();
    await scripted?.stop();
    await modules?.stop();
  });

  const collect = (endpoint: string, request: ChatRequest, stopAfter = 0) =>
    page.evaluate(
      async ({ endpoint, request, stopAfter }) => {
        const chat = (window as unknown as { __modules: { chat: typeof Chat } }).__modules.chat;
        const controller = new AbortController();
        let deltas = 0;
        return chat.createBrowserChatClient().collectChatReply(request, {
          endpoint,
          signal: controller.signal,
          headers: { 'x-halvera-experience': 'rovora' },
          onDelta: () => {
            if (++deltas === stopAfter) controller.abort();
          },
        });
      },
      { endpoint, request, stopAfter },
    ) as Promise<ChatOutcome>;

  it('the offline demo answers a fresh machine and names itself in the outcome', async () => {
    const outcome = await collect(`${demo.origin}/api/chat`, ask('Is [PERSON_1] due a check on [DATE_1]?'));
    expect(outcome.status).toBe('complete');
    if (outcome.status !== 'complete') return;
    expect(outcome.done).toMatchObject({ servedModel: 'demo', provider: 'demo' });
    expect(outcome.text).toContain('Offline demo');
    expect(outcome.text).toContain('1 name and 1 date');
    expect(outcome.text).not.toContain('[PERSON_1]');
  });

  it('the demo asks for a permission with an inquiry fence when asked to', async () => {
    const outcome = await collect(`${demo.origin}/api/chat`, ask('show me a permission'));
    expect(outcome.status).toBe('complete');
    expect(outcome.text).toMatch(/```parley:inquiry\n\{"kind":"permission",.*\}\n```$/);
  });

  it('every failure of the client’s table comes from the real socket with its outcome', async () => {
    const rows: Array<[string, Partial<ChatOutcome>]> = [
      ['CASE-429', { status: 'failed', text: '', reason: 'HTTP 429 Too Many Requests' }],
      ['CASE-500', { status: 'failed', text: '', reason: 'HTTP 500 Internal Server Error' }],
      ['CASE-400', { status: 'failed', text: '', reason: 'HTTP 400 Bad Request' }],
      ['CASE-REFUSED', { status: 'refused', text: 'I ', reason: 'Declined.' }],
      ['CASE-UNFINISHED', { status: 'failed', text: 'All but ', reason: 'Stream ended before completion' }],
    ];
    for (const [name, expected] of rows) {
      expect(await collect(`${scripted.origin}/api/chat`, ask(name)), name).toEqual(expected);
    }
    const closed = await collect(`${scripted.origin}/api/chat`, ask('CASE-CLOSE'));
    expect(closed).toMatchObject({ status: 'failed', text: 'Half a reply' });
    // Chromium hands a 204 over with an empty body rather than none; either way nothing arrives.
    const empty = await collect(`${scripted.origin}/api/chat`, ask('CASE-204'));
    expect(empty).toMatchObject({ status: 'failed', text: '' });
    expect(['HTTP 204 No Content', 'Stream ended before completion']).toContain(empty.status === 'complete' ? '' : empty.reason);
  });

  it('malformed frames are skipped, a split character is decoded whole, and nothing after the end is taken', async () => {
    const outcome = await collect(`${scripted.origin}/api/chat`, ask('CASE-MALFORMED'));
    expect(outcome).toEqual({
      status: 'complete',
      text: 'caf\u00e9 \u{1F600}',
      done: { type: 'done', servedModel: 's', provider: 'p', usage: { costUsd: 0.01 } },
    });
  });

  it('stopping a stalled reply after three deltas gives "stopped" with their text', async () => {
    const outcome = await collect(`${scripted.origin}/api/chat`, ask('CASE-STALL'), 3);
    expect(outcome).toEqual({ status: 'stopped', text: 'abc', reason: 'Stopped by user' });
  });

  it('a page of another origin is refused by the service and cannot read a reply', async () => {
    // The same page under another host name is another origin, one the service was not told of.
    const stranger = await browser.newPage();
    const answered = () => scripted.log().split('answered from the script').length;
    const before = answered();
    try {
      await stranger.goto(modules.blankPage.replace('127.0.0.1', 'localhost'));
      await loadModules(stranger, { chat: '/client/conversation/stream/chat.browser.ts' });
      const outcome = (await stranger.evaluate(
        ({ endpoint, request }) => {
          const chat = (window as unknown as { __modules: { chat: typeof Chat } }).__modules.chat;
          return chat.createBrowserChatClient().collectChatReply(request, { endpoint });
        },
        { endpoint: `${scripted.origin}/api/chat`, request: ask('CASE-REFUSED') },
      )) as ChatOutcome;
      expect(outcome).toMatchObject({ status: 'failed', text: '', reason: 'Failed to fetch' });
      expect(answered()).toBe(before);
      expect(scripted.log()).toContain('OPTIONS /api/chat 403');
    } finally {
      await stranger.close();
    }
  });
});
