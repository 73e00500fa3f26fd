// The desktop around the host window under the virtual display: real X input through xdotool,
// a second X client that drags a file, and the host's actions on its session bus.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { builtProgram } from '../support/paths.ts';
import type { Session } from '../support/webdriver.ts';

export function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The X window of the host process: the visible one with the product name as its title. */
export function hostWindowId(pid: number): string {
  return xdotool('search', '--sync', '--onlyvisible', '--pid', String(pid), '--name', '^Halvera One$').split('\n')[0]!;
}

/**
 * Clicks an element of the page with the real mouse, at its centre on the screen. The driver's own
 * element click is not offered for this web view, and a real click is what the user makes anyway.
 */
export async function clickElement(session: Session, windowId: string, css: string): Promise<void> {
  const box = await session.execute<{ x: number; y: number; top: number }>(`
    const rect = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2, top: window.outerHeight - window.innerHeight };`);
  const origin = /Position: (-?\d+),(-?\d+)/.exec(xdotool('getwindowgeometry', windowId));
  const x = Number(origin?.[1] ?? 0) + Math.round(box.x);
  const y = Number(origin?.[2] ?? 0) + box.top + Math.round(box.y);
  moveMouse(x, y);
  xdotool('click', '1');
}

/** Clicks an element once it has stopped moving (the thread springs and settles as content lands). */
export async function clickSettled(session: Session, windowId: string, css: string, timeoutMs = 15_000): Promise<void> {
  const rect = () => session.execute<string>(`const r = document.querySelector(${JSON.stringify(css)})?.getBoundingClientRect(); return r && r.width > 0 ? [r.x, r.y].join(',') : '';`);
  const deadline = Date.now() + timeoutMs;
  let last = '';
  for (;;) {
    const now = await rect();
    if (now !== '' && now === last) break;
    if (Date.now() > deadline) throw new Error(`${css} did not come to rest within ${timeoutMs} ms`);
    last = now;
    await pause(100);
  }
  await clickElement(session, windowId, css);
}

/** Moves the pointer and waits until it is there. A move to where the pointer already is would
 *  wait for a motion that never comes (and a window that appeared under it has seen none), so it
 *  steps aside first. */
function moveMouse(x: number, y: number): void {
  const [, atX, atY] = /x:(-?\d+) y:(-?\d+)/.exec(xdotool('getmouselocation')) ?? [];
  if (Number(atX) === x && Number(atY) === y) xdotool('mousemove', '--sync', String(x + 1), String(y + 1));
  xdotool('mousemove', '--sync', String(x), String(y));
}

/** Presses key chords ("ctrl+c") as the keyboard would, into the focused host window. */
export function pressKeys(windowId: string, ...chords: string[]): void {
  xdotool('windowfocus', '--sync', windowId);
  xdotool('key', '--clearmodifiers', '--delay', '40', ...chords);
}

/**
 * Drags a file from a second X client and drops it at a point of the screen, the way a file
 * manager would: mouse down on the source window, a few moves, mouse up over the target.
 */
export async function dropFileAt(path: string, target: { x: number; y: number }): Promise<void> {
  // Its complaint about having no session bus is of no interest here.
  const helper = spawn(builtProgram('host/tests/halvera-drag-file-source'), [path], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    await once(helper.stdout!, 'data');
    const source = xdotool('search', '--sync', '--onlyvisible', '--pid', String(helper.pid), '--name', '^Halvera drag source$');
    xdotool('windowmove', '--sync', source, '1500', '300');
    await pause(150);
    moveMouse(1560, 350);
    xdotool('mousedown', '1');
    const steps: Array<[number, number]> = [[1550, 352], [1520, 360], [1400, 380], [1000, 400], [target.x + 30, target.y + 10], [target.x, target.y]];
    for (const [x, y] of steps) {
      moveMouse(x, y);
      await pause(120);
    }
    await pause(300);
    xdotool('mouseup', '1');
    await pause(800);
  } finally {
    helper.kill();
  }
}

function gdbus(address: string, ...args: string[]): string {
  return execFileSync('gdbus', ['call', '--address', address, ...args], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
  }).trim();
}

/**
 * Activates one of the application's actions the way its menu item does, through the action
 * groups it exports on its session bus: "window" for the window's own ("paste"), "application"
 * for the application's ("about", "quit").
 */
export function activateAction(busAddress: string, group: 'window' | 'application', action: string): void {
  const path = group === 'window' ? '/com/brightkeel/halveraone/window/1' : '/com/brightkeel/halveraone';
  const names = gdbus(busAddress, '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.ListNames').match(/':[0-9.]+'/g) ?? [];
  for (const quoted of names) {
    const name = quoted.slice(1, -1);
    try {
      gdbus(busAddress, '--dest', name, '--object-path', path, '--method', 'org.gtk.Actions.Activate', action, '[]', '{}');
      return;
    } catch {
      // not the application's connection
    }
  }
  throw new Error(`no connection on the bus exports ${path}`);
}
