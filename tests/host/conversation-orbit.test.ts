// The Tools orbit in the real window with real X input: the pointer opens it, the keyboard turns
// it and closes it, the wheel turns it without scrolling the thread, and Ctrl+I opens the chart
// behind the round shortcut. Screenshots of the open orbit, light and dark, go under
// build/screens/orbit.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { clickElement, hostWindowId, pressKeys, xdotool } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

let host: HostWindow;
let windowId: string;

const TOOLS = 'button[aria-label="Tools"]';
const DETAILS = 'button[aria-label="Conversation details (Ctrl+I)"]';
const ORBIT = '[role="menu"][aria-label="Tools"]';
const poll = { timeout: 10_000, interval: 80 };
const screens = join(repoRoot, 'build', 'screens', 'orbit');

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  host = await openHostWindow();
  await loaded(host.session);
  await host.session.waitFor(`return document.querySelector(${JSON.stringify(TOOLS)}) && document.querySelector('textarea[aria-label="Say something…"]:not([disabled])')`, 15_000);
  windowId = hostWindowId(host.pid());
  xdotool('windowfocus', '--sync', windowId);
});

afterAll(async () => {
  await host?.close();
});

const orbitOpen = () => host.session.execute<boolean>(`return document.querySelector(${JSON.stringify(ORBIT)}) !== null`);
const focused = () => host.session.execute<string | null>('return document.activeElement?.getAttribute("aria-label") ?? null');
/** The first action's angle around the disc's centre, in screen degrees. */
const firstAngle = () =>
  host.session.execute<number>(`
    const disc = document.querySelector('.tools-orbit__disc').getBoundingClientRect();
    const button = document.querySelector('${ORBIT} [role="menuitem"]').getBoundingClientRect();
    return Math.atan2(button.y + button.height / 2 - disc.y - disc.height / 2, button.x + button.width / 2 - disc.x - disc.width / 2) * 180 / Math.PI;`);

async function settledAngle(): Promise<number> {
  let last = Number.NaN;
  for (let i = 0; i < 60; i += 1) {
    const now = await firstAngle();
    if (Math.abs(now - last) < 0.01) return now;
    last = now;
    await new Promise((resolve) => setTimeout(resolve, 80));
  }
  return last;
}

async function shoot(name: string): Promise<void> {
  // Let the opening animation finish before the picture.
  await new Promise((resolve) => setTimeout(resolve, 600));
  execFileSync('import', ['-window', windowId, join(screens, `${name}.png`)]);
}

describe('the Tools orbit in the window', () => {
  test('opens under the pointer on its first action, turns on the arrow keys, and Escape gives the focus back', async () => {
    await clickElement(host.session, windowId, TOOLS);
    await expect.poll(orbitOpen, poll).toBe(true);
    expect(await host.session.execute<string[]>(`return [...document.querySelectorAll('${ORBIT} [role="menuitem"]')].map((item) => item.getAttribute('aria-label'))`)).toEqual([
      'Search (Ctrl+F)', 'Chats', 'Library', 'New chat', 'Copy chat', 'Details (Ctrl+I)', 'Settings (Ctrl+,)', 'Export',
    ]);
    await expect.poll(focused, poll).toBe('Search (Ctrl+F)');
    await shoot('host-orbit-light');

    const before = await settledAngle();
    pressKeys(windowId, 'Right');
    expect((await settledAngle()) - before).toBeCloseTo(14, 0);

    // The wheel over the disc turns the orbit and leaves the thread where it was.
    const thread = () => host.session.execute<number>('return document.querySelector(".thread").scrollTop');
    const scrolled = await thread();
    await pointAt('.tools-orbit__disc', 0.3, 0.62);
    xdotool('click', '5');
    await expect.poll(async () => (await settledAngle()) - before > 14.5, poll).toBe(true);
    expect(await thread()).toBe(scrolled);

    pressKeys(windowId, 'Escape');
    await expect.poll(orbitOpen, poll).toBe(false);
    expect(await focused()).toBe('Tools');
  });

  test('Ctrl+I opens the chart and presses the round shortcut; Enter on an action runs it and closes the orbit', async () => {
    const pressed = () => host.session.execute<string | null>(`return document.querySelector(${JSON.stringify(DETAILS)}).getAttribute('aria-pressed')`);
    const sheet = () => host.session.execute<string | null>('return document.querySelector(".main-window").getAttribute("data-sheet")');
    pressKeys(windowId, 'ctrl+i');
    await expect.poll(sheet, poll).toBe('chart');
    expect(await pressed()).toBe('true');
    pressKeys(windowId, 'ctrl+i');
    await expect.poll(sheet, poll).toBe('none');
    expect(await pressed()).toBe('false');

    await clickElement(host.session, windowId, TOOLS);
    await expect.poll(focused, poll).toBe('Search (Ctrl+F)');
    pressKeys(windowId, 'Down', 'Down', 'Down', 'Down', 'Down', 'Down');
    await expect.poll(focused, poll).toBe('Settings (Ctrl+,)');
    pressKeys(windowId, 'Return');
    await expect.poll(sheet, poll).toBe('settings');
    expect(await orbitOpen()).toBe(false);
    pressKeys(windowId, 'Escape');
    await expect.poll(sheet, poll).toBe('none');
  });

  test('dark, the orbit reads as well', async () => {
    // The theme control cycles system, light, dark.
    const theme = () => host.session.execute<string>('return document.querySelector(\'button[aria-label^="Theme:"]\').getAttribute("aria-label")');
    for (let i = 0; i < 3 && !/^Theme: dark/.test(await theme()); i += 1) await clickElement(host.session, windowId, 'button[aria-label^="Theme:"]');
    expect(await theme()).toMatch(/^Theme: dark/);
    await clickElement(host.session, windowId, TOOLS);
    await expect.poll(orbitOpen, poll).toBe(true);
    await shoot('host-orbit-dark');
    pressKeys(windowId, 'Escape');
    await expect.poll(orbitOpen, poll).toBe(false);
  });
});

/** Puts the real pointer at a fraction of an element's box, without pressing. */
async function pointAt(css: string, fx: number, fy: number): Promise<void> {
  const box = await host.session.execute<{ x: number; y: number; top: number }>(`
    const rect = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return { x: rect.left + rect.width * ${fx}, y: rect.top + rect.height * ${fy}, top: window.outerHeight - window.innerHeight };`);
  const origin = /Position: (-?\d+),(-?\d+)/.exec(xdotool('getwindowgeometry', windowId));
  xdotool('mousemove', '--sync', String(Number(origin?.[1] ?? 0) + Math.round(box.x)), String(Number(origin?.[2] ?? 0) + box.top + Math.round(box.y)));
}
