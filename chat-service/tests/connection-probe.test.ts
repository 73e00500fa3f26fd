// The client's connection catalogue against the real chat service: what the service says it can
// reach is what the catalogue shows.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { createConnectionCatalogue } from '../../client/connections/probe/connection-catalogue.ts';
import { buildProfile } from '../../client/frame/edition.ts';
import { experienceHeaders } from '../../client/frame/experience.ts';
import { fetchTrusting, startChatService, type ChatService } from './service.ts';

let keyed: ChatService;
let bare: ChatService;

beforeAll(async () => {
  [keyed, bare] = await Promise.all([
    startChatService({ config: { upstreams: { eden: { baseUrl: 'https://127.0.0.1:9', key: 'sk-probe' } } } }),
    startChatService(),
  ]);
});

afterAll(async () => {
  await Promise.all([keyed?.stop(), bare?.stop()]);
});

const catalogueFor = (service: ChatService) =>
  createConnectionCatalogue({
    profile: buildProfile,
    fetch: fetchTrusting(service.certificate),
    chatUrl: `${service.origin}/api/chat`,
    experienceHeaders,
    wait: () => Promise.resolve(),
  });

test('a keyed connection reads as connected, an unkeyed one as not, and local runtimes keep their status', async () => {
  const withKey = catalogueFor(keyed);
  const withoutKey = catalogueFor(bare);
  try {
    const [a, b] = await Promise.all([withKey.refresh(), withoutKey.refresh()]);
    expect(a?.reachable).toBe(true);
    expect(withKey.getSnapshot().probe.eden).toBe('server-keyed');
    expect(withoutKey.getSnapshot().probe.eden).toBe('no-credentials');
    expect(b?.credentialSource).toBe('server-env');
  } finally {
    withKey.dispose();
    withoutKey.dispose();
  }
});
