// A small W3C WebDriver client over fetch, for driving the real host window through Debian's
// WebKitWebDriver. The driver starts the browser binary itself (with --automation) and hands the
// session the window's own web view.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';

export const webKitWebDriver = process.env.HALVERA_WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

export interface Driver {
  origin: string;
  process: ChildProcess;
  /** What the driver and the browser it started wrote to standard error so far. */
  stderr(): string;
  stop(): Promise<void>;
}

export interface BrowserOptions {
  binary: string;
  args?: string[];
}

export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

async function call<T>(origin: string, method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${origin}${path}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed: { value?: unknown } = {};
  try {
    parsed = JSON.parse(text) as { value?: unknown };
  } catch {
    throw new WebDriverError('invalid response', `${method} ${path}: ${response.status} ${text}`);
  }
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok || (value && typeof value === 'object' && typeof value.error === 'string')) {
    throw new WebDriverError(value?.error ?? String(response.status), value?.message ?? text);
  }
  return parsed.value as T;
}

export interface DriverOptions {
  /** What the browser the driver starts will see. */
  env?: NodeJS.ProcessEnv;
  /** A command the driver runs under, such as ['dbus-run-session', '--']. */
  launcher?: string[];
}

/**
 * Starts WebKitWebDriver on a free loopback port, in a process group of its own: stopping it ends
 * the driver and everything it started (the browser and its web and network processes).
 */
export async function startDriver(options: DriverOptions = {}): Promise<Driver> {
  const port = await freePort();
  const [command, ...args] = [...(options.launcher ?? []), webKitWebDriver, `--port=${port}`];
  const child = spawn(command!, args, {
    env: options.env ?? process.env,
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => { stderr += chunk.toString(); if (process.env.HALVERA_DEBUG_DRIVER) process.stderr.write(chunk); });
  const origin = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 10_000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}: ${stderr}`);
    try {
      const status = await call<{ ready: boolean }>(origin, 'GET', '/status');
      if (status.ready) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not listen on ${port}: ${stderr}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    origin,
    process: child,
    stderr: () => stderr,
    stop: async () => {
      const group = -child.pid!;
      const signal = (name: NodeJS.Signals | 0) => {
        try {
          process.kill(group, name);
          return true;
        } catch {
          return false; // the group is gone
        }
      };
      if (!signal('SIGTERM')) return;
      const deadline = Date.now() + 5_000;
      while (Date.now() < deadline) {
        if (!signal(0)) return;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      signal('SIGKILL');
    },
  };
}

export interface Session {
  id: string;
  navigate(url: string): Promise<void>;
  currentUrl(): Promise<string>;
  refresh(): Promise<void>;
  /** Runs a function body in the page; `arguments` holds args. */
  execute<T>(script: string, ...args: unknown[]): Promise<T>;
  /** Runs an async function body; the result is what its returned promise resolves to. */
  executeAsync<T>(script: string, ...args: unknown[]): Promise<T>;
  /** Polls a script until it returns a truthy value. */
  waitFor<T>(script: string, timeoutMs?: number): Promise<T>;
  /** Gives a file input these files, as a user choosing them would (element send keys). */
  setFiles(css: string, paths: readonly string[]): Promise<void>;
  close(): Promise<void>;
}

export async function newSession(driver: Driver, browser: BrowserOptions): Promise<Session> {
  const created = await call<{ sessionId: string }>(driver.origin, 'POST', '/session', {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary: browser.binary, args: browser.args ?? [] },
      },
    },
  });
  const id = created.sessionId;
  const base = `/session/${id}`;
  const post = <T>(path: string, body: unknown = {}) => call<T>(driver.origin, 'POST', `${base}${path}`, body);
  const get = <T>(path: string) => call<T>(driver.origin, 'GET', `${base}${path}`);
  const execute = <T>(script: string, ...args: unknown[]) => post<T>('/execute/sync', { script, args });

  return {
    id,
    navigate: async (url) => {
      await post('/url', { url });
    },
    currentUrl: () => get<string>('/url'),
    refresh: async () => {
      await post('/refresh');
    },
    execute,
    executeAsync: <T>(script: string, ...args: unknown[]) =>
      post<T>('/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve().then(async () => { ${script} }).then(
            (value) => done({ ok: true, value }),
            (failure) => done({ ok: false, value: String(failure && failure.message !== undefined ? failure.message : failure) }));`,
        args,
      }).then((answer) => {
        const { ok, value } = answer as { ok: boolean; value: unknown };
        if (!ok) throw new Error(`page script failed: ${String(value)}`);
        return value as T;
      }),
    waitFor: async <T>(script: string, timeoutMs = 10_000) => {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const value = await execute<T>(script);
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    setFiles: async (css, paths) => {
      const reference = await post<Record<string, string>>('/element', { using: 'css selector', value: css });
      const elementId = Object.values(reference)[0];
      await post(`/element/${elementId}/value`, { text: paths.join('\n') });
    },
    close: async () => {
      await call(driver.origin, 'DELETE', base).catch(() => undefined);
    },
  };
}

