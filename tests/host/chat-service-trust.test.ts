// The host trusts exactly the chat service's own certificate for 127.0.0.1, including when the
// service makes it only after the host has started (both start together on the first run).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';
import { startHttpsServer, throwawayCertificate, type LoopbackServer } from './loopback-servers.ts';

const serviceCertificate = throwawayCertificate();
const otherCertificate = throwawayCertificate();
let host: HostWindow;
let service: LoopbackServer;
let impostor: LoopbackServer;

beforeAll(async () => {
  service = await startHttpsServer(serviceCertificate);
  impostor = await startHttpsServer(otherCertificate);
  host = await openHostWindow();
  await loaded(host.session);
});

afterAll(async () => {
  await host?.close();
  await service?.stop();
  await impostor?.stop();
});

const fetchText = (url: string) =>
  host.session.executeAsync<string>(`
    try {
      return await (await fetch(${JSON.stringify(url)})).text();
    } catch (failure) {
      return 'refused: ' + failure;
    }`);

test('a certificate the chat service makes after the host started is trusted from then on, and only it', async () => {
  expect(await fetchText(`${service.origin}/before`)).toMatch(/^refused/);

  const folder = join(host.dataHome, 'halvera-one', 'chat-service');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'cert.pem'), serviceCertificate.cert);
  await expect.poll(() => fetchText(`${service.origin}/after`), { timeout: 10_000, interval: 200 }).toBe('reached');

  // Another certificate for the same address is still refused.
  expect(await fetchText(`${impostor.origin}/impostor`)).toMatch(/^refused/);
  expect(impostor.requests).toEqual([]);
});
