// Loopback servers for the window's network policy: a plain-HTTP one and an HTTPS one with a
// throwaway certificate for 127.0.0.1, both recording what reaches them.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer as createHttpServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export interface RecordedRequest {
  method: string;
  path: string;
  origin: string | undefined;
}

export interface LoopbackServer {
  origin: string;
  requests: RecordedRequest[];
  stop(): Promise<void>;
}

export interface ThrowawayCertificate {
  cert: string;
  key: string;
}

/** A self-signed certificate for 127.0.0.1, made with openssl for this run only. */
export function throwawayCertificate(): ThrowawayCertificate {
  const folder = mkdtempSync(join(tmpdir(), 'halvera-cert-'));
  try {
    execFileSync('openssl', [
      'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1',
      '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1',
      '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem'),
    ], { stdio: 'ignore' });
    return { cert: readFileSync(join(folder, 'cert.pem'), 'utf8'), key: readFileSync(join(folder, 'key.pem'), 'utf8') };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Answers CORS for whatever origin asks, so that what the page sees depends only on the
// window's own policy.
function answer(requests: RecordedRequest[]) {
  return (request: IncomingMessage, response: ServerResponse) => {
    requests.push({ method: request.method ?? '', path: request.url ?? '', origin: request.headers.origin });
    response.writeHead(200, {
      'content-type': 'text/plain',
      'access-control-allow-origin': request.headers.origin ?? '*',
      'access-control-allow-headers': '*',
    });
    response.end('reached');
  };
}

async function listen(server: ReturnType<typeof createHttpServer>, scheme: 'http' | 'https', requests: RecordedRequest[]) {
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    origin: `${scheme}://127.0.0.1:${port}`,
    requests,
    stop: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

export async function startHttpServer(): Promise<LoopbackServer> {
  const requests: RecordedRequest[] = [];
  return listen(createHttpServer(answer(requests)), 'http', requests);
}

export async function startHttpsServer(certificate: ThrowawayCertificate): Promise<LoopbackServer> {
  const requests: RecordedRequest[] = [];
  return listen(createHttpsServer({ cert: certificate.cert, key: certificate.key }, answer(requests)), 'https', requests);
}
