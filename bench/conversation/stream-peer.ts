// The far end of a benchmarked reply: the real chat service on the port the client was built
// against, relaying to an upstream on loopback that streams the reply's pieces on a fixed clock
// (piece i leaves at start + i / rate), each as its own event, and notes when each one left.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { startChatService, type ChatService } from '../../chat-service/tests/service.ts';
import { builtServicePort } from '../../tests/host/conversation-peer.ts';

export interface StreamPlan {
  pieces: string[];
  perSecond: number;
}

export interface StreamRecord {
  /** Wall-clock ms (Date.now) at which the request reached the upstream, and each piece left. */
  requestedAt: number;
  sentAt: number[];
  endedAt: number;
}

export interface StreamPeer {
  service: ChatService;
  /** How the next request is answered. */
  plan: StreamPlan;
  streams: StreamRecord[];
  stop(): Promise<void>;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startStreamPeer(options: { allowOrigins?: string[] } = {}): Promise<StreamPeer> {
  const peer = { plan: { pieces: ['Noted.'], perSecond: 100 } as StreamPlan, streams: [] as StreamRecord[] };
  const server: Server = createServer((req, res) => {
    req.resume();
    req.on('end', async () => {
      const record: StreamRecord = { requestedAt: Date.now(), sentAt: [], endedAt: 0 };
      peer.streams.push(record);
      const { pieces, perSecond } = peer.plan;
      res.writeHead(200, { 'content-type': 'text/event-stream' });
      const start = performance.now();
      const gap = 1000 / perSecond;
      for (let i = 0; i < pieces.length; i += 1) {
        const wait = start + i * gap - performance.now();
        if (wait > 0.5) await sleep(wait);
        if (res.destroyed) return;
        res.write(`data: ${JSON.stringify({ model: 'upstream-model', choices: [{ index: 0, delta: { content: pieces[i] }, finish_reason: null }] })}\n\n`);
        record.sentAt.push(Date.now());
      }
      if (res.destroyed) return;
      res.write(`data: ${JSON.stringify({ choices: [], usage: { prompt_tokens: 40, completion_tokens: pieces.length } })}\n\n`);
      res.end('data: [DONE]\n\n');
      record.endedAt = Date.now();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const upstream = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const service = await startChatService({
    port: builtServicePort(),
    config: { upstreams: { eden: { baseUrl: upstream, key: 'sk-bench-local' } } },
    ...(options.allowOrigins ? { allowOrigins: options.allowOrigins } : {}),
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

/** Pieces per second the upstream achieved over a stream, first piece to last. */
export function achievedRate(record: StreamRecord): number {
  const times = record.sentAt;
  if (times.length < 2) return 0;
  return ((times.length - 1) * 1000) / (times[times.length - 1]! - times[0]!);
}
