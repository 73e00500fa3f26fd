// The real host window under the virtual display: where it opens, what it serves, what its page
// may reach and what it may not.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { clickElement, hostWindowId, xdotool } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';
import {
  startHttpServer,
  startHttpsServer,
  throwawayCertificate,
  type LoopbackServer,
} from './loopback-servers.ts';
import { privateOrigin, startAddress } from '../support/private-origin.ts';

const certificate = throwawayCertificate();
let host: HostWindow;
let https: LoopbackServer;
let http: LoopbackServer;
let downloads: string;

beforeAll(async () => {
  https = await startHttpsServer(certificate);
  http = await startHttpServer();
  // The throwaway certificate sits where the chat service keeps its own, so the host trusts it
  // for 127.0.0.1 exactly as it trusts the chat service.
  host = await openHostWindow({
    chatServiceCertificate: certificate.cert,
    prepare: ({ data, config }) => {
      downloads = join(data, '..', 'Downloads');
      mkdirSync(downloads);
      writeFileSync(join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    },
  });
  await loaded(host.session);
});

afterAll(async () => {
  await host?.close();
  await https?.stop();
  await http?.stop();
});

/** Fetches from the page and reports the outcome and any policy violation it caused. */
async function fetchFromPage(url: string): Promise<{ outcome: string; violations: string[] }> {
  return host.session.executeAsync(`
    const violations = [];
    const record = (event) => violations.push(event.violatedDirective + ' ' + event.blockedURI);
    document.addEventListener('securitypolicyviolation', record);
    let outcome;
    try {
      const response = await fetch(${JSON.stringify(url)});
      outcome = response.status + ' ' + (await response.text());
    } catch (failure) {
      outcome = 'refused: ' + failure;
    }
    // Violation events are queued as tasks of their own.
    await new Promise((resolve) => setTimeout(resolve, 100));
    document.removeEventListener('securitypolicyviolation', record);
    return { outcome, violations };`);
}

describe('the window', () => {
  test('opens the entry document at the root path of the private origin, as a secure context', async () => {
    expect(await host.session.currentUrl()).toBe(startAddress);
    expect(
      await host.session.execute(`return {
        pathname: location.pathname,
        origin: location.origin,
        title: document.title,
        secure: window.isSecureContext,
        uuid: typeof crypto.randomUUID === 'function' && /^[0-9a-f-]{36}$/.test(crypto.randomUUID()),
      }`),
    ).toEqual({ pathname: '/', origin: privateOrigin, title: 'Halvera One', secure: true, uuid: true });
  });

  test('gives the web view 1280 by 860, no less than 880 by 600, below the menu bar, titled with the product name', async () => {
    const window = hostWindowId(host.pid());
    expect(xdotool('getwindowname', window)).toBe('Halvera One');
    expect(await host.session.execute('return [window.innerWidth, window.innerHeight]')).toEqual([1280, 860]);
    const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(xdotool('getwindowgeometry', window)) ?? [];
    const menuBar = Number(height) - 860;
    expect(Number(width)).toBe(1280);
    expect(menuBar).toBeGreaterThan(10);
    // What the window asks of the window manager; no manager runs under the virtual display.
    const hints = execFileSync('xprop', ['-id', window, 'WM_NORMAL_HINTS'], { encoding: 'utf8' });
    expect(hints).toContain(`program specified minimum size: 880 by ${600 + menuBar}`);
    expect(hints).not.toContain('maximum size');
  });

  test('a reload of an unknown route gets the entry document with its security policy', async () => {
    await host.session.navigate(`${startAddress}support/abc`);
    await host.session.refresh();
    await loaded(host.session);
    const served = await host.session.executeAsync<{
      pathname: string;
      title: string;
      status: number;
      type: string | null;
      policy: string | null;
    }>(`
      const response = await fetch(location.href);
      return {
        pathname: location.pathname,
        title: document.title,
        status: response.status,
        type: response.headers.get('content-type'),
        policy: response.headers.get('content-security-policy'),
      };`);
    expect(served).toMatchObject({ pathname: '/support/abc', title: 'Halvera One', status: 200 });
    expect(served.type).toMatch(/^text\/html/);
    const scriptSources = /(?:^|;\s*)script-src ([^;]*)/.exec(served.policy ?? '')?.[1]?.split(' ') ?? [];
    expect(scriptSources[0]).toBe("'self'");
    expect(scriptSources.slice(1).every((source) => /^'sha256-[A-Za-z0-9+/]{43}='$/.test(source))).toBe(true);
    expect(served.policy).toContain("connect-src 'self' https:");

    // The header is in force, not only sent: a script the policy does not list never runs.
    const injected = await host.session.executeAsync<{ ran: boolean; violations: string[] }>(`
      const violations = [];
      document.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__injectedScriptRan = true';
      document.head.append(script);
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { ran: window.__injectedScriptRan === true, violations };`);
    expect(injected.ran).toBe(false);
    expect(injected.violations.some((directive) => directive.startsWith('script-src'))).toBe(true);
  });

  test('the page may fetch any HTTPS origin but no plain-HTTP one, loopback included', async () => {
    const plain = await fetchFromPage(`${http.origin}/plain`);
    expect(plain.outcome).toMatch(/^refused/);
    expect(plain.violations).toEqual([`connect-src ${http.origin}/plain`]);
    expect(http.requests).toEqual([]);

    const secure = await fetchFromPage(`${https.origin}/secure`);
    expect(secure).toEqual({ outcome: '200 reached', violations: [] });
    // What a service answering CORS for the window sees: the private origin as it is written.
    expect(https.requests).toEqual([{ method: 'GET', path: '/secure', origin: privateOrigin }]);
  });

  test('no navigation leaves the private origin', async () => {
    await host.session.navigate(startAddress);
    await loaded(host.session);
    for (const address of ['file:///etc/hostname', `${https.origin}/navigated`, 'about:config']) {
      await host.session.execute(`location.href = ${JSON.stringify(address)}`);
      await new Promise((resolve) => setTimeout(resolve, 300));
      expect(await host.session.currentUrl()).toBe(startAddress);
    }
    expect(https.requests.map((request) => request.path)).not.toContain('/navigated');
  });
});

describe('downloads', () => {
  const saved = () =>
    existsSync(downloads)
      ? Object.fromEntries(readdirSync(downloads).sort().map((name) => [name, readFileSync(join(downloads, name), 'utf8')]))
      : {};

  test("a file the page offers from an object address is saved in the user's download folder, and again beside it", async () => {
    // As the client offers an export: an object address on a link with a download name, clicked
    // at once and released right after.
    await host.session.execute(`document.body.innerHTML = '<button id="export">Export</button>';
      document.getElementById('export').addEventListener('click', () => {
        const address = URL.createObjectURL(new Blob(['# Visit notes\\n'], { type: 'text/markdown;charset=utf-8' }));
        const link = document.createElement('a');
        link.href = address;
        link.download = 'Visit notes.md';
        document.body.append(link);
        link.click();
        link.remove();
        URL.revokeObjectURL(address);
      });`);
    const window = hostWindowId(host.pid());
    await clickElement(host.session, window, '#export');
    await expect.poll(saved, { timeout: 10_000 }).toEqual({ 'Visit notes.md': '# Visit notes\n' });
    await clickElement(host.session, window, '#export');
    await expect
      .poll(saved, { timeout: 10_000 })
      .toEqual({ 'Visit notes (1).md': '# Visit notes\n', 'Visit notes.md': '# Visit notes\n' });
    expect(await host.session.currentUrl()).toBe(startAddress);
  });

  test('an object address opened in the window is saved, not shown in place of the client', async () => {
    const before = Object.keys(saved()).length;
    await host.session.execute(`
      location.href = URL.createObjectURL(new Blob(['<h1>not the client</h1>'], { type: 'text/html' }));`);
    await expect.poll(() => Object.values(saved()), { timeout: 10_000 }).toContain('<h1>not the client</h1>');
    expect(Object.keys(saved())).toHaveLength(before + 1);
    expect(await host.session.currentUrl()).toBe(startAddress);
    expect(await host.session.execute('return document.title')).toBe('Halvera One');
  });
});

describe('the command bridge', () => {
  test('answers the page of the private origin with results and error texts', async () => {
    const answers = await host.session.executeAsync(`
      const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
      return [
        await settle(window.__HALVERA__.invoke('log_error', { message: 'bridge-check' })),
        await settle(window.__HALVERA__.invoke('secret_has', { id: '' })),
        await settle(window.__HALVERA__.invoke('secret_has', {})),
        await settle(window.__HALVERA__.invoke('Log_Error', { message: 'x' })),
      ];`);
    expect(answers).toEqual([
      { value: null },
      { error: 'Attribute user is invalid: cannot be empty' },
      { error: 'command secret_has missing required key id' },
      { error: 'Command Log_Error not found' },
    ]);
    // log_error's line reaches the host's standard error as written.
    await expect.poll(() => host.driver.stderr()).toContain('[halvera:webview] bridge-check\n');
  });

  test('is out of reach of the page world and of subframes', async () => {
    const reach = await host.session.executeAsync(`
      const frame = document.createElement('iframe');
      await new Promise((resolve) => { frame.onload = resolve; frame.src = '/support/frame'; document.body.append(frame); });
      const inner = frame.contentWindow;
      const result = {
        pageHandlers: typeof window.webkit,
        frameHandlers: typeof inner.webkit,
        frameBridge: typeof inner.__HALVERA__,
      };
      frame.remove();
      return result;`);
    expect(reach).toEqual({ pageHandlers: 'undefined', frameHandlers: 'undefined', frameBridge: 'undefined' });
  });
});
