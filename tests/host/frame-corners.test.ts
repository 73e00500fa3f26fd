// The conversation frame's rounded corners in the real window. Nothing inside the frame clips to
// them (a rounded clip makes every scrolled frame expensive in WebKit's software renderer), so
// the corners are only round while nothing there paints: no background of the surface, no
// scrollbar, no scrim. Read from the window's own pixels, light and dark, with the thread scrolled
// under its title.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { hostWindowId } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';
import { throwawayCertificate } from './loopback-servers.ts';

let host: HostWindow;
let windowId: string;
const shots = mkdtempSync(join(tmpdir(), 'frame-corners-'));
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

beforeAll(async () => {
  host = await openHostWindow({ chatServiceCertificate: throwawayCertificate().cert });
  await loaded(host.session);
  await host.session.waitFor<boolean>('return Boolean(document.querySelector(".conversation-frame .thread"))', 20_000);
  windowId = hostWindowId(host.pid());
}, 60_000);

afterAll(async () => {
  await host?.close();
});

type Rgb = [number, number, number];

/** The window's pixel at page coordinates. */
function pixelsAt(shot: string, points: { x: number; y: number }[]): Rgb[] {
  const format = points.map((p) => `%[pixel:p{${Math.round(p.x)},${Math.round(p.y)}}]\\n`).join('');
  const text = execFileSync('convert', [shot, '-format', format, 'info:'], { encoding: 'utf8' });
  return text.trim().split('\n').map((line) => {
    const [r = 0, g = 0, b = 0] = (/\(([^)]*)\)/.exec(line)?.[1] ?? '').split(',').map((v) => Number.parseFloat(v));
    return [r, g, b];
  });
}

const distance = (a: Rgb, b: Rgb) => Math.max(...a.map((v, i) => Math.abs(v - b[i]!)));

describe('the conversation frame in the real window', () => {
  // At either end of the thread its scrollbar's thumb runs to that end of the frame's edge.
  test.each([
    ['light', 'end'],
    ['light', 'start'],
    ['dark', 'end'],
    ['dark', 'start'],
  ])('keeps its four corners round, %s, with the thread at its %s', async (theme, end) => {
    const geometry = await host.session.execute<{ left: number; top: number; right: number; bottom: number; chrome: number }>(`
      document.documentElement.setAttribute('data-theme', ${JSON.stringify(theme)});
      const thread = document.querySelector('.conversation-frame .thread');
      thread.dispatchEvent(new WheelEvent('wheel', { bubbles: true, deltaY: -60 }));
      thread.scrollTop = ${end === 'end' ? 'thread.scrollHeight' : '0'};
      const r = document.querySelector('.conversation-frame').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, chrome: window.outerHeight - window.innerHeight };`);
    await pause(800);
    const shot = join(shots, `${theme}-${end}.png`);
    execFileSync('import', ['-window', windowId, shot]);
    const { left, top, right, bottom, chrome } = geometry;
    const at = (x: number, y: number) => ({ x, y: y + chrome });
    // Two pixels in from each corner of the frame's box lies well outside a 34 px arc, and so does
    // the scrollbar's lane 8 px from the top or bottom; beside each, just outside the box, is what
    // surrounds the frame.
    const corners = [at(left + 2, top + 2), at(right - 3, top + 2), at(left + 2, bottom - 3), at(right - 3, bottom - 3), at(right - 5, top + 8), at(right - 5, bottom - 9)];
    const outside = [at(left + 2, top - 3), at(right - 3, top - 3), at(left + 2, bottom + 2), at(right - 3, bottom + 2), at(right + 3, top + 8), at(right + 3, bottom - 9)];
    const inside = at(left + 40, bottom - 8);
    const [frameColour, ...rest] = pixelsAt(shot, [inside, ...corners, ...outside]);
    const cornerColours = rest.slice(0, corners.length);
    const outsideColours = rest.slice(corners.length);
    for (const [i, colour] of cornerColours.entries()) {
      // The frame itself is told apart from its surroundings, so a square corner would show.
      expect(distance(frameColour!, outsideColours[i]!)).toBeGreaterThan(12);
      expect(distance(colour, outsideColours[i]!), `point ${i} by a corner`).toBeLessThan(8);
    }
  });
});
