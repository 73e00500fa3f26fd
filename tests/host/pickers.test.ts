// The file and folder pickers are GTK's own panels: while one is open the page keeps running
// (the UI thread is not blocked), cancelling it answers null and a pick answers its path.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { hostWindowId, xdotool } from './desktop';
import { loaded, openHostWindow, type HostWindow } from './host-session';

let host: HostWindow;
let mainWindow: string;

beforeAll(async () => {
  host = await openHostWindow();
  await loaded(host.session);
  mainWindow = hostWindowId(host.pid());
});

afterAll(async () => {
  await host?.close();
});

/** The host's visible windows titled like it, other than the main one: an open panel. */
function panels(): string[] {
  let found: string[];
  try {
    found = xdotool('search', '--onlyvisible', '--pid', String(host.pid()), '--name', '^Halvera One$').split('\n');
  } catch {
    return [];
  }
  return found.filter((id) => id && id !== mainWindow);
}

test.each(['choose_agent_executable', 'choose_working_folder'])(
  '%s opens a panel without blocking the page, and cancelling it answers null',
  async (command) => {
    await host.session.execute(`
      window.__picked = 'pending';
      window.__HALVERA__.invoke(${JSON.stringify(command)}).then(
        (value) => { window.__picked = value; },
        (error) => { window.__picked = 'failed: ' + error; });`);
    await expect.poll(panels, { timeout: 10_000 }).toHaveLength(1);
    const [panel] = panels();

    // The page still runs scripts while the panel is open.
    expect(await host.session.execute('return [window.__picked, 6 * 7]')).toEqual(['pending', 42]);

    xdotool('windowfocus', '--sync', panel!);
    xdotool('key', 'Escape');
    await expect.poll(() => host.session.execute('return window.__picked')).toBeNull();
    await expect.poll(panels).toHaveLength(0);
  },
);

test('choose_agent_executable answers the path of the file the user picks', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'halvera-pick-'));
  const file = join(folder, 'agent-tool');
  writeFileSync(file, '#!/bin/sh\n', { mode: 0o755 });
  try {
    await host.session.execute(`
      window.__picked = 'pending';
      window.__HALVERA__.invoke('choose_agent_executable').then((value) => { window.__picked = value; });`);
    await expect.poll(panels, { timeout: 10_000 }).toHaveLength(1);
    const [panel] = panels();
    xdotool('windowfocus', '--sync', panel!);
    // Typing a path opens the panel's location field, as it does for the user.
    xdotool('type', '--delay', '20', file);
    await new Promise((resolve) => setTimeout(resolve, 300));
    xdotool('key', 'Return');
    await expect.poll(() => host.session.execute('return window.__picked')).toBe(file);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
