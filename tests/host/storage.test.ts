// The page's storage outside the driver. Under WebKitWebDriver the window runs in the driver's
// own throwaway session, so the user's real start is checked on its own: the host started as
// the user starts it keeps the client's local storage and database in its fixed folder under
// the user's data folder, where the next start (and the next version) finds them.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { builtProgram } from '../support/paths.ts';

const home = mkdtempSync(join(tmpdir(), 'halvera-storage-'));
afterAll(() => rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 }));

/** Files under a folder, as paths relative to it. */
function filesUnder(folder: string): string[] {
  return existsSync(folder) ? readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name).slice(folder.length + 1)) : [];
}

test('a start without the driver keeps the local storage and database of the private origin in the fixed data folder', async () => {
  for (const folder of ['data', 'config', 'cache', 'runtime']) mkdirSync(join(home, folder), { mode: 0o700 });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
  };
  // A process group of its own, so that ending it ends the web and network processes too.
  const host = spawn('dbus-run-session', ['--', builtProgram('host/halvera-one')], { env, stdio: 'ignore', detached: true });
  const store = join(home, 'data', 'halvera-one', 'webkit', 'storage');
  try {
    // The client opens both at start.
    await expect
      .poll(() => filesUnder(store).map((path) => path.split('/').slice(2).join('/')), { timeout: 15_000, interval: 200 })
      .toEqual(expect.arrayContaining([
        expect.stringMatching(/^IndexedDB\/[0-9A-F]+\/IndexedDB\.sqlite3$/),
        'LocalStorage/localstorage.sqlite3',
      ]));
  } finally {
    try {
      process.kill(-host.pid!, 'SIGTERM');
    } catch {
      // already ended
    }
  }
  // Nothing of the page's goes anywhere else in the user's data folder.
  expect(readdirSync(join(home, 'data'))).toEqual(['halvera-one']);
});
