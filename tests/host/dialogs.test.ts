// The page's alert and confirm are native message boxes of the window: the page waits for the
// answer, as it does for the browser's own, and confirm answers what the user chose.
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

function dialogs(): string[] {
  let found: string[] = [];
  try {
    found = xdotool('search', '--onlyvisible', '--pid', String(host.pid()), '--name', '.*').split('\n');
  } catch {
    return [];
  }
  // GTK keeps a few 1x1 helper windows, and a closing dialog may vanish while it is looked at.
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

/** Opens the page's dialog from a task of its own, answers it with a key, returns what the page got. */
async function answerDialog(call: string, key: string): Promise<unknown> {
  await host.session.execute(`window.__answer = 'pending'; setTimeout(() => { window.__answer = ${call}; }, 0);`);
  await expect.poll(dialogs, { timeout: 10_000 }).toHaveLength(1);
  const [dialog] = dialogs();
  xdotool('windowfocus', '--sync', dialog!);
  xdotool('key', key);
  await expect.poll(dialogs).toHaveLength(0);
  return host.session.execute('return window.__answer');
}

test.each([
  // The driver reports alert's undefined as null.
  { call: 'alert("The backup could not be restored.")', key: 'Return', answer: null },
  { call: 'confirm("Delete the conversation?")', key: 'Return', answer: true },
  { call: 'confirm("Delete the conversation?")', key: 'Escape', answer: false },
])('$call answered with $key gives the page $answer', async ({ call, key, answer }) => {
  expect(await answerDialog(call, key)).toBe(answer);
});
