// What the user's keyboard, the menu and a file manager do to the window: real X key events, the
// menu's own actions and a real drag from a second X client, not events made up inside the page.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { activateAction, dropFileAt, hostWindowId, pressKeys, xdotool } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';
import { startAddress } from '../support/private-origin.ts';

let host: HostWindow;
let window: string;
let scratch: string;

beforeAll(async () => {
  host = await openHostWindow();
  await loaded(host.session);
  window = hostWindowId(host.pid());
  scratch = mkdtempSync(join(tmpdir(), 'halvera-drop-'));
});

afterAll(async () => {
  await host?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const fields = () =>
  host.session.execute<Record<string, string>>(
    'return Object.fromEntries([...document.querySelectorAll("input")].map((input) => [input.id, input.value]))',
  );
const focus = (id: string) => host.session.execute(`document.getElementById(${JSON.stringify(id)}).focus()`);

describe('editing in a text field', () => {
  beforeEach(async () => {
    await host.session.execute(`document.body.innerHTML =
      '<input id="source" value="copy me"><input id="target"><input id="menu-target">';`);
  });

  test('copy, paste and undo keyboard shortcuts work, pasting once', async () => {
    await focus('source');
    pressKeys(window, 'ctrl+a', 'ctrl+c');
    await focus('target');
    pressKeys(window, 'ctrl+v');
    await expect.poll(fields).toEqual({ source: 'copy me', target: 'copy me', 'menu-target': '' });
    pressKeys(window, 'ctrl+z');
    await expect.poll(fields).toEqual({ source: 'copy me', target: '', 'menu-target': '' });
  });

  test("the Edit menu's Select All, Copy and Paste act on the web view", async () => {
    await focus('source');
    activateAction(host.busAddress(), 'window', 'select-all');
    activateAction(host.busAddress(), 'window', 'copy');
    await focus('menu-target');
    activateAction(host.busAddress(), 'window', 'paste');
    await expect.poll(fields).toEqual({ source: 'copy me', target: '', 'menu-target': 'copy me' });
  });
});

describe('a file dropped on the window', () => {
  const dropTarget = { x: 640, y: 430 };
  const watchDrops = (accept: boolean) =>
    host.session.execute(`
      document.body.innerHTML = '';
      document.body.style.minHeight = '100vh';
      window.__drops = [];
      window.__accept = ${accept};
      if (!window.__watching) {
        window.__watching = true;
        document.addEventListener('dragover', (event) => { if (window.__accept) event.preventDefault(); });
        document.addEventListener('drop', (event) => {
          if (window.__accept) event.preventDefault();
          const transfer = event.dataTransfer;
          window.__drops.push({
            types: [...transfer.types],
            html: transfer.getData('text/html'),
            files: [...transfer.files].map((file) => file.name + ' ' + file.size),
          });
        });
      }`);

  test('reaches a page that takes drops as a web drop event naming the file, and the window stays', async () => {
    const file = join(scratch, 'notes.txt');
    writeFileSync(file, 'dropped on the window');
    await watchDrops(true);
    await dropFileAt(file, dropTarget);
    type Drop = { types: string[]; html: string; files: string[] };
    await expect.poll(() => host.session.execute<Drop[]>('return window.__drops')).toHaveLength(1);
    const [drop] = await host.session.execute<Drop[]>('return window.__drops');
    expect(drop!.types).toContain('text/uri-list');
    expect(drop!.html).toContain(pathToFileURL(file).href);
    // WebKitGTK itself keeps the dropped file's contents from every page since 2.50.3 (its fix
    // for pages that could read any path they named in a drag of their own), so the page gets
    // no File for it. When a WebKit that hands external drops over again is in use, this
    // fails, and should then expect ['notes.txt 21'].
    expect(drop!.files).toEqual([]);
    expect(await host.session.currentUrl()).toBe(startAddress);
  });

  test('does not navigate the window when the page does not take it', async () => {
    const file = join(scratch, 'left-alone.txt');
    writeFileSync(file, 'the window would otherwise open this');
    await watchDrops(false);
    await dropFileAt(file, dropTarget);
    await new Promise((resolve) => setTimeout(resolve, 500));
    // Without the window's navigation policy, WebKit would open the file in its place.
    expect(await host.session.currentUrl()).toBe(startAddress);
    expect(await host.session.execute('return window.__watching')).toBe(true);
  });
});

// Last in this file: Quit ends the window.
describe('the application menu', () => {
  test('About opens a window of its own, named for the product', async () => {
    activateAction(host.busAddress(), 'application', 'about');
    const about = xdotool('search', '--sync', '--onlyvisible', '--pid', String(host.pid()), '--name', '^About Halvera One$');
    expect(about).not.toBe('');
    xdotool('windowfocus', '--sync', about.split('\n')[0]!);
    xdotool('key', 'Escape');
  });

  test('Quit ends the application', async () => {
    const pid = host.pid();
    activateAction(host.busAddress(), 'application', 'quit');
    await expect
      .poll(() => {
        try {
          process.kill(pid, 0);
          return 'running';
        } catch {
          return 'ended';
        }
      }, { timeout: 10_000 })
      .toBe('ended');
  });
});
