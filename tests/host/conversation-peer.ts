// The peer of the window's conversations: the real chat service on the port the client was built
// against, relaying to a recording upstream on loopback that answers each request as a test says
// and keeps every request body it received, so a test can read what left the device.
import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { startChatService, type ChatService } from '../../chat-service/tests/service.ts';
import { buildDir } from '../support/paths.ts';

export interface UpstreamAnswer {
  status?: number;
  /** Pieces of the reply text, one event each. */
  pieces?: string[];
  gapMs?: number;
}

export interface RecordedRequest {
  /** The raw body bytes as the upstream received them. */
  raw: string;
  messages: { role: string; content: string }[];
  model: string;
}

export interface ConversationPeer {
  service: ChatService;
  requests: RecordedRequest[];
  /** How each next request is answered; the default streams a short reply. */
  answer: (request: RecordedRequest, index: number) => UpstreamAnswer;
  stop(): Promise<void>;
}

/** The chat service port the client build points at. */
export function builtServicePort(): number {
  const cache = readFileSync(join(buildDir, 'CMakeCache.txt'), 'utf8');
  const match = /^HALVERA_CHAT_SERVICE_PORT:[A-Z]*=(\d+)$/m.exec(cache);
  return match ? Number(match[1]) : 47821;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startConversationPeer(): Promise<ConversationPeer> {
  const peer = {
    requests: [] as RecordedRequest[],
    answer: ((): UpstreamAnswer => ({ pieces: ['Noted. ', 'Here is ', 'a short answer.'], gapMs: 20 })) as ConversationPeer['answer'],
  };
  const server: Server = createServer((req, res) => {
    let raw = '';
    req.setEncoding('utf8');
    req.on('data', (piece: string) => (raw += piece));
    req.on('end', async () => {
      const body = JSON.parse(raw) as { messages: RecordedRequest['messages']; model: string };
      const request: RecordedRequest = { raw, messages: body.messages, model: body.model };
      const index = peer.requests.push(request) - 1;
      const answer = peer.answer(request, index);
      if ((answer.status ?? 200) !== 200) {
        res.writeHead(answer.status!, { 'content-type': 'application/json' }).end('{"error":{"message":"slow down"}}');
        return;
      }
      res.writeHead(200, { 'content-type': 'text/event-stream' });
      for (const piece of answer.pieces ?? []) {
        if (res.destroyed) return;
        res.write(`data: ${JSON.stringify({ model: 'upstream-model', choices: [{ index: 0, delta: { content: piece }, finish_reason: null }] })}\n\n`);
        await sleep(answer.gapMs ?? 0);
      }
      if (res.destroyed) return;
      res.write(`data: ${JSON.stringify({ choices: [], usage: { prompt_tokens: 40, completion_tokens: answer.pieces?.length ?? 0 } })}\n\n`);
      res.end('data: [DONE]\n\n');
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const upstream = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  // Every catalogue model of the edition routes through eden; its upstream names map to one model.
  const service = await startChatService({
    port: builtServicePort(),
    config: { upstreams: { eden: { baseUrl: upstream, key: 'sk-window-e2e' } } },
  });
  return Object.assign(peer, {
    service,
    stop: async () => {
      await service.stop();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  });
}
