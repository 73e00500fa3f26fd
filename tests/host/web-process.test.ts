// When the web process dies, the window reloads the client from the private origin once; a page
// that takes its process down again at once is not reloaded in a loop.
import { execFileSync } from 'node:child_process';
import { readlinkSync } from 'node:fs';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

let host: HostWindow;

beforeAll(async () => {
  host = await openHostWindow();
  await loaded(host.session);
});

afterAll(async () => {
  await host?.close();
});

/** The web process serving the window: the WebKitWebProcess among the host's descendants. */
function webProcess(): number | null {
  const group = execFileSync('pgrep', ['-g', String(host.driver.process.pid)], { encoding: 'utf8' });
  for (const pid of group.split('\n').filter(Boolean)) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`).endsWith('/WebKitWebProcess')) return Number(pid);
    } catch {
      // ended meanwhile
    }
  }
  return null;
}

// The driver ends its session with the page, so the window is watched from outside: its
// processes and what the host writes to standard error.
test('a crashed web process is replaced and the client reloaded, but not over and over', async () => {
  const hostPid = host.pid();
  const first = webProcess();
  expect(first).not.toBeNull();
  process.kill(first!, 'SIGKILL');
  await expect.poll(() => host.driver.stderr(), { timeout: 10_000 }).toContain('the web process ended (crashed); reloading');
  await expect.poll(webProcess, { timeout: 10_000 }).not.toBeNull();
  const second = webProcess();
  expect(second).not.toBe(first);
  // Let the new process finish starting up and load the page: WebKit itself aborts when a
  // process it is still starting dies before it has even said hello.
  await new Promise((resolve) => setTimeout(resolve, 2500));

  process.kill(second!, 'SIGKILL');
  await expect.poll(() => host.driver.stderr(), { timeout: 10_000 }).toContain('the web process ended again (crashed); not reloading');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  expect(webProcess()).toBeNull();
  // The window itself is still there.
  expect(() => process.kill(hostPid, 0)).not.toThrow();
});
