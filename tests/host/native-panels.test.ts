// The window's native panels: GTK's file and folder choosers for the pickers and message boxes
// for the page's alert and confirm. While a picker is open the page keeps running (the UI thread
// is not blocked); alert and confirm hold the page until answered, as the browser's own do.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { hostWindowId, xdotool } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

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

/** The host's other visible windows: its open panels. GTK keeps a few 1x1 helper windows, and a
 *  closing panel may vanish while it is looked at. */
function panels(): string[] {
  let found: string[];
  try {
    found = xdotool('search', '--onlyvisible', '--pid', String(host.pid()), '--name', '.*').split('\n');
  } catch {
    return [];
  }
  return found.filter((id) => {
    if (!id || id === mainWindow) return false;
    try {
      const width = Number(/Geometry: (\d+)x/.exec(xdotool('getwindowgeometry', id))?.[1]);
      return width > 1 && width < 1920;
    } catch {
      return false;
    }
  });
}

/** Waits for the one panel and types into it. */
async function intoPanel(...keys: Array<{ type: string } | { key: string }>): Promise<void> {
  await expect.poll(panels, { timeout: 10_000 }).toHaveLength(1);
  xdotool('windowfocus', '--sync', panels()[0]!);
  for (const input of keys) {
    if ('type' in input) {
      xdotool('type', '--delay', '20', input.type);
      await new Promise((resolve) => setTimeout(resolve, 300));
    } else {
      xdotool('key', input.key);
    }
  }
  await expect.poll(panels).toHaveLength(0);
}

const answer = () => host.session.execute('return window.__answer');

describe('the pickers', () => {
  const pick = (command: string) =>
    host.session.execute(`
      window.__answer = 'pending';
      window.__HALVERA__.invoke(${JSON.stringify(command)}).then(
        (value) => { window.__answer = value; },
        (error) => { window.__answer = 'failed: ' + error; });`);

  test.each(['choose_agent_executable', 'choose_working_folder'])(
    '%s opens a panel without blocking the page, and cancelling it answers null',
    async (command) => {
      await pick(command);
      await expect.poll(panels, { timeout: 10_000 }).toHaveLength(1);
      // The page still runs scripts while the panel is open.
      expect(await host.session.execute('return [window.__answer, 6 * 7]')).toEqual(['pending', 42]);
      await intoPanel({ key: 'Escape' });
      await expect.poll(answer).toBeNull();
    },
  );

  test('choose_agent_executable answers the path of the file the user picks', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'halvera-pick-'));
    const file = join(folder, 'agent-tool');
    writeFileSync(file, '#!/bin/sh\n', { mode: 0o755 });
    try {
      await pick('choose_agent_executable');
      // Typing a path opens the panel's location field, as it does for the user.
      await intoPanel({ type: file }, { key: 'Return' });
      await expect.poll(answer).toBe(file);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe('alert and confirm', () => {
  test.each([
    // The driver reports alert's undefined as null.
    { call: 'alert("The backup could not be restored.")', key: 'Return', expected: null },
    { call: 'confirm("Delete the conversation?")', key: 'Return', expected: true },
    { call: 'confirm("Delete the conversation?")', key: 'Escape', expected: false },
  ])('$call answered with $key gives the page $expected', async ({ call, key, expected }) => {
    // From a task of its own: the page is held while the box is open.
    await host.session.execute(`window.__answer = 'pending'; setTimeout(() => { window.__answer = ${call}; }, 0);`);
    await intoPanel({ key });
    expect(await answer()).toBe(expected);
  });
});
