// The model catalogue and the connection registry are written twice: once in the client, which
// names a model by its id, and once in the chat service, which routes the id to an upstream. This
// holds the two together through the real wire: every id the client can send (each catalogue id,
// and each legacy alias as the client normalises it) goes through the client's own stream client,
// from the private origin, to the real chat service, in front of which every cloud connection of
// the client's registry is a stand-in that records what reached it.
import { createServer, type IncomingHttpHeaders } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { catalogueModel, legacyModelAliases, modelCatalogue, normaliseModelId } from '../../client/connections/catalogue.ts';
import { offeredCatalogue } from '../../client/connections/offered.ts';
import { connectionOrder, connectionRegistry, localRuntimeIds } from '../../client/connections/registry.ts';
import { createChatStreamClient } from '../../client/conversation/stream/stream.ts';
import { buildProfile } from '../../client/frame/edition.ts';
import type { ConnectionId } from '../../client/model/catalogue-ids.ts';
import { privateOrigin } from '../../tests/support/private-origin.ts';
import { fetchTrusting, startChatService, type ChatService } from './service';

interface Arrival {
  connection: ConnectionId;
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: { model?: unknown; stream?: unknown };
}

/** An OpenAI-compatible stand-in for one connection: records each request, answers in one word. */
function startStandIn(connection: ConnectionId, arrivals: Arrival[]) {
  const server = createServer((req, res) => {
    const parts: Buffer[] = [];
    req.on('data', (part: Buffer) => parts.push(part));
    req.on('end', () => {
      const body = JSON.parse(Buffer.concat(parts).toString('utf8')) as Arrival['body'];
      arrivals.push({ connection, method: req.method ?? '', path: req.url ?? '', headers: req.headers, body });
      res.writeHead(200, { 'content-type': 'text/event-stream' });
      res.write(`data: ${JSON.stringify({ model: body.model, choices: [{ index: 0, delta: { content: 'Noted.' } }] })}\n\n`);
      res.end('data: [DONE]\n\n');
    });
  });
  return new Promise<{ url: string; stop(): Promise<void> }>((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
        stop: () => new Promise((done) => server.close(() => done())),
      }),
    ),
  );
}

const cloudConnections = connectionOrder.filter((id) => connectionRegistry[id].kind === 'cloud');
const keyOf = (connection: ConnectionId) => `sk-contract-${connection}`;
const allowed = buildProfile.inference.allowedUpstreams;

/**
 * Where the client's catalogue says a model's request goes: the first of its routes through a
 * connection this edition allows. None means the edition does not offer the model at all.
 */
function expectedRoute(modelId: string) {
  return catalogueModel(modelId).routes.find((route) => allowed.includes(route.upstream)) ?? null;
}

// Every id the client can put on the wire: the catalogue's own, and each legacy alias once the
// client has normalised it, which it does for every model id read back from storage.
const sentIds: [label: string, sent: string][] = [
  ...modelCatalogue.map((model): [string, string] => [model.id, model.id]),
  ...Object.keys(legacyModelAliases).map((alias): [string, string] => [`${alias} (legacy alias)`, normaliseModelId(alias)]),
];

let service: ChatService;
let standIns: { stop(): Promise<void> }[] = [];
const arrivals: Arrival[] = [];
const upstreams: Record<string, unknown> = {};

beforeAll(async () => {
  standIns = await Promise.all(
    cloudConnections.map(async (connection) => {
      const standIn = await startStandIn(connection, arrivals);
      // No path is configured: the service's own chat path for the connection is what arrives.
      upstreams[connection] = { baseUrl: standIn.url, key: keyOf(connection) };
      return standIn;
    }),
  );
  service = await startChatService({ config: { upstreams } });
});

afterAll(async () => {
  await service?.stop();
  await Promise.all(standIns.map((standIn) => standIn.stop()));
});

function send(modelId: string) {
  const { collectChatReply } = createChatStreamClient(fetchTrusting(service.certificate));
  return collectChatReply(
    { messages: [{ role: 'user', content: 'Summarise the plan.', turnId: 'turn-local-1' }], modelId, requestId: `req-${modelId}` },
    { endpoint: `${service.origin}/api/chat`, headers: { origin: privateOrigin, 'x-halvera-experience': 'rovora' } },
  );
}

describe('the chat service routes every model id the client sends as the client’s catalogue says', () => {
  it.each(sentIds)('%s', async (_label, sent) => {
    const route = expectedRoute(sent);
    const before = arrivals.length;
    const outcome = await send(sent);
    const arrived = arrivals.slice(before);

    if (route === null) {
      // The edition offers the model through no connection: the service refuses it by its name,
      // and nothing reaches any upstream.
      expect(offeredCatalogue(buildProfile, null).offeredModelIds).not.toContain(sent);
      expect(outcome).toMatchObject({ status: 'refused', text: '' });
      expect(outcome.status !== 'complete' && outcome.reason.startsWith(`${catalogueModel(sent).name} is not offered`)).toBe(true);
      expect(arrived).toEqual([]);
      return;
    }

    expect(offeredCatalogue(buildProfile, null).offeredModelIds).toContain(sent);
    expect(outcome).toMatchObject({
      status: 'complete',
      text: 'Noted.',
      done: { servedModel: route.model, provider: route.upstream, credentialSource: 'server-env' },
    });
    const registry = connectionRegistry[route.upstream];
    expect(arrived).toHaveLength(1);
    expect(arrived[0]).toMatchObject({
      connection: route.upstream,
      method: 'POST',
      path: new URL(registry.chatUrl).pathname,
      body: { model: route.model, stream: true },
    });
    expect(arrived[0]!.headers.authorization).toBe(registry.auth.kind === 'bearer' ? `Bearer ${keyOf(route.upstream)}` : undefined);
  });

  it('an id outside the catalogue is refused by the service, which is why the client normalises every stored id first', async () => {
    const outcome = await send(Object.keys(legacyModelAliases)[0]!);
    expect(outcome).toEqual({ status: 'failed', text: '', reason: 'HTTP 400 Bad Request' });
  });
});

describe('the service’s connections are the client’s registry', () => {
  it('the probe reports the edition’s connections and the registry’s local runtimes', async () => {
    const response = await fetchTrusting(service.certificate)(`${service.origin}/api/chat?probe=1`, { headers: { origin: privateOrigin } });
    expect(response.status).toBe(200);
    expect(response.headers.get('access-control-allow-origin')).toBe(privateOrigin);
    const probe = (await response.json()) as { credentials: { connections: Record<string, boolean> }; runtimes: Record<string, unknown> };
    expect(Object.keys(probe.credentials.connections)).toEqual([...allowed]);
    expect(Object.keys(probe.runtimes).sort()).toEqual([...localRuntimeIds].sort());
  });

});
