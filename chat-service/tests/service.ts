// The real chat service for the TypeScript suites: started on a free port with its own folders,
// its certificate at hand for exact trust.
import { spawn, type ChildProcess } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { Readable } from 'node:stream';
import { builtProgram } from '../../tests/support/paths';

export interface ChatService {
  origin: string;
  certificate: string;
  /** Base64 SHA-256 of the certificate's public key, as Chromium's SPKI allow list takes it. */
  spkiHash: string;
  log(): string;
  stop(): Promise<void>;
}

export interface ChatServiceSetup {
  config?: unknown;
  script?: unknown;
  allowOrigins?: string[];
  /** A fixed port (the one the client was built against); a free one when absent. */
  port?: number;
}

export async function startChatService(setup: ChatServiceSetup = {}): Promise<ChatService> {
  const folder = mkdtempSync(join(tmpdir(), 'halvera-chat-e2e-'));
  const configPath = join(folder, 'config.json');
  writeFileSync(configPath, JSON.stringify(setup.config ?? {}));
  const args = ['--port', String(setup.port ?? 0), '--data-dir', join(folder, 'data'), '--config', configPath];
  if (setup.script !== undefined) {
    writeFileSync(join(folder, 'script.json'), JSON.stringify(setup.script));
    args.push('--script', join(folder, 'script.json'));
  }
  for (const origin of setup.allowOrigins ?? []) args.push('--allow-origin', origin);

  let log = '';
  const child: ChildProcess = spawn(builtProgram('chat-service/halvera-chat-service'), args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { PATH: '/usr/bin:/bin', HOME: folder },
  });
  child.stderr!.setEncoding('utf8').on('data', (text: string) => (log += text));
  const origin = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`chat service did not start within 10 s: ${log}`)), 10_000);
    createInterface({ input: child.stdout! }).on('line', (line) => {
      const m = /^listening on (https:\/\/127\.0\.0\.1:\d+)$/.exec(line.trim());
      if (m) {
        clearTimeout(timer);
        resolve(m[1]!);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`chat service exited with ${code}: ${log}`));
    });
  });
  const certificate = readFileSync(join(folder, 'data', 'cert.pem'), 'utf8');
  const spki = new X509Certificate(certificate).publicKey.export({ type: 'spki', format: 'der' });
  return {
    origin,
    certificate,
    spkiHash: createHash('sha256').update(spki).digest('base64'),
    log: () => log,
    stop: () =>
      new Promise<void>((resolve) => {
        const done = () => {
          rmSync(folder, { recursive: true, force: true });
          resolve();
        };
        if (child.exitCode !== null) return done();
        child.once('exit', done);
        child.kill('SIGTERM');
      }),
  };
}

/**
 * A request function over Node's HTTPS that trusts exactly the given certificate, shaped like
 * the platform's fetch so the client's stream client can use it unchanged.
 */
export function fetchTrusting(ca: string) {
  return (input: RequestInfo | URL, init?: RequestInit): Promise<Response> =>
    new Promise((resolve, reject) => {
      const url = new URL(input instanceof Request ? input.url : String(input));
      const request = httpsRequest(
        url,
        {
          method: init?.method ?? 'GET',
          headers: Object.fromEntries(new Headers(init?.headers).entries()),
          ca,
          agent: false,
          ...(init?.signal ? { signal: init.signal } : {}),
        },
        (response) => {
          const headers = new Headers();
          for (const [name, value] of Object.entries(response.headers)) {
            if (typeof value === 'string') headers.set(name, value);
            else if (Array.isArray(value)) for (const v of value) headers.append(name, v);
          }
          const status = response.statusCode ?? 0;
          const body = status === 204 ? null : (Readable.toWeb(response) as ReadableStream<Uint8Array>);
          resolve(new Response(body, { status, statusText: response.statusMessage ?? '', headers }));
        },
      );
      request.on('error', reject);
      request.end(typeof init?.body === 'string' ? init.body : undefined);
    });
}
