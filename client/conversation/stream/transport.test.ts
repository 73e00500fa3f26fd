import { describe, expect, it } from 'vitest';
import { chatServiceHeaders, chatServiceOrigin, currentChatEndpoint } from './endpoint.ts';
import { createChatStreamClient } from './stream.ts';
import { inprocOrigin, resolveChatTransport } from './transport.ts';
import type { InprocContext } from './types.ts';
import type { FetchLike } from '../../frame/host.ts';

describe('resolving a transport', () => {
  it('a remote transport posts to its origin\'s /api/chat, or to the page\'s own without one', () => {
    expect(resolveChatTransport({ kind: 'remote', origin: 'https://chat.example' })).toStrictEqual({ endpoint: 'https://chat.example/api/chat' });
    expect(resolveChatTransport({ kind: 'remote' })).toStrictEqual({ endpoint: '/api/chat' });
  });

  it('a loopback transport posts to 127.0.0.1 on its port with the bearer token', () => {
    expect(resolveChatTransport({ kind: 'loopback', port: 8123, bearerToken: 's3cret' })).toStrictEqual({
      endpoint: 'http://127.0.0.1:8123/api/chat',
      headers: { authorization: 'Bearer s3cret' },
    });
  });

  it('the shared endpoint is the build\'s chat service base with trailing slashes removed', () => {
    expect(currentChatEndpoint).toStrictEqual({ endpoint: 'https://127.0.0.1:47821/api/chat' });
    expect(Object.isFrozen(currentChatEndpoint)).toBe(true);
    expect(chatServiceOrigin('https://chat.example///')).toBe('https://chat.example');
  });

  it('service headers carry the transport\'s headers lower-cased and the experience only when one is active', () => {
    const loopback = resolveChatTransport({ kind: 'loopback', port: 1, bearerToken: 't' });
    expect(chatServiceHeaders({ endpoint: '/x', headers: { Authorization: 'Bearer t' } }, 'rovora')).toStrictEqual({
      authorization: 'Bearer t',
      'x-halvera-experience': 'rovora',
    });
    expect(chatServiceHeaders(loopback, null)).toStrictEqual({ authorization: 'Bearer t' });
  });
});

describe('the in-process transport', () => {
  function recordingHandler() {
    const seen: { url: string; method: string; context: InprocContext }[] = [];
    const handler = async (req: Request, context: InprocContext) => {
      seen.push({ url: req.url, method: req.method, context });
      return new Response('event: delta\ndata: {"text":"in-process"}\n\nevent: done\ndata: {"servedModel":"x","provider":"y"}\n\n');
    };
    return { seen, handler };
  }

  it.each([
    ['a path gets the synthetic origin', '/api/chat', `${inprocOrigin}/api/chat`],
    ['an absolute text is kept', 'https://elsewhere.test/api/chat', 'https://elsewhere.test/api/chat'],
    ['a URL object is kept', new URL('https://u.test/p'), 'https://u.test/p'],
    ['a request object contributes its URL', new Request('https://r.test/q'), 'https://r.test/q'],
  ])('%s', async (_name, target, url) => {
    const { seen, handler } = recordingHandler();
    const endpoint = resolveChatTransport({ kind: 'inproc', handler, env: { tag: 1 } });
    await endpoint.fetchImpl!(target, { method: 'POST', body: '{}' });
    expect(seen[0]?.url).toBe(url);
    expect(seen[0]?.method).toBe('POST');
    expect(seen[0]?.context).toStrictEqual({ env: { tag: 1 } });
  });

  it('hands the upstream request function to the handler only when the transport has one, and streams its reply', async () => {
    const { seen, handler } = recordingHandler();
    const upstreamFetch: FetchLike = () => Promise.reject(new Error('not used'));
    const endpoint = resolveChatTransport({ kind: 'inproc', handler, env: 'env', upstreamFetch });
    expect(endpoint.endpoint).toBe('/api/chat');
    const { collectChatReply } = createChatStreamClient(() => Promise.reject(new Error('the default must not be used')));
    const outcome = await collectChatReply(
      { messages: [], modelId: 'gemini_eu', requestId: 'req-1' },
      { endpoint: endpoint.endpoint, fetchImpl: endpoint.fetchImpl! },
    );
    expect(outcome).toMatchObject({ status: 'complete', text: 'in-process' });
    expect(seen[0]?.context).toStrictEqual({ env: 'env', fetchImpl: upstreamFetch });
    expect(seen[0]?.url).toBe(`${inprocOrigin}/api/chat`);
  });
});
