// The three ways of reaching a chat service. This build only ever uses "remote"; the other two
// let a host point the client at a local service or at a handler running in the page.
import type { ChatEndpoint, ChatTransport, InprocContext, InprocHandler } from './types.ts';
import type { FetchLike } from '../../frame/host.ts';
import { defaultChatPath } from './stream.ts';

/** Never resolvable on any network, so an in-process request cannot leak out by mistake. */
export const inprocOrigin = 'https://inproc.halvera.invalid';

export function resolveChatTransport(transport: ChatTransport): ChatEndpoint {
  switch (transport.kind) {
    case 'remote':
      return { endpoint: (transport.origin ?? '') + defaultChatPath };
    case 'loopback':
      return {
        endpoint: `http://127.0.0.1:${transport.port}${defaultChatPath}`,
        headers: { authorization: `Bearer ${transport.bearerToken}` },
      };
    case 'inproc':
      return { endpoint: defaultChatPath, fetchImpl: inprocFetch(transport.handler, transport.env, transport.upstreamFetch) };
  }
}

function absoluteTarget(input: RequestInfo | URL): string | URL {
  if (input instanceof URL) return input;
  if (typeof input !== 'string') return input.url;
  return input.startsWith('/') ? inprocOrigin + input : input;
}

/** A request function that hands each request to the handler as if it had crossed a network. */
export function inprocFetch(handler: InprocHandler, env: unknown, upstreamFetch?: FetchLike): FetchLike {
  const context: InprocContext = upstreamFetch ? { env, fetchImpl: upstreamFetch } : { env };
  return async (input, init) => handler(new Request(absoluteTarget(input), init), context);
}
