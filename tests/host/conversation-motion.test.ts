// The motion of the conversation in the real window, with real keys and clicks through X and the
// real chat service: a sent message flies from the composer and lands on its card while the reply
// streams, and in the column layout a new conversation pages in as the old one pages out. Both
// are read through their own Web Animations, seeked from inside the page in the tasks that start
// and end them, so a loaded machine drawing few frames changes nothing; pictures are kept for review.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { copyAt, watchPagedSwitch, watchSendFlight, type FlightWatch, type SwitchWatch } from '../support/motion-watch.ts';
import { repoRoot } from '../support/paths.ts';
import type { ConversationPeer } from './conversation-peer.ts';
import { closeConversationWindow, COMPOSER, openConversationWindow, type ConversationWindow } from './conversation-window.ts';
import { clickElement, pressKeys, xdotool } from './desktop.ts';
import { loaded, type HostWindow } from './host-session.ts';

const screens = join(repoRoot, 'build', 'screens', 'motion');
const poll = { timeout: 15_000, interval: 100 };

let opened: ConversationWindow | undefined;
let peer: ConversationPeer;
let host: HostWindow;
let windowId: string;

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  opened = await openConversationWindow();
  ({ peer, host, windowId } = opened);
  peer.answer = () => ({ pieces: ['Noted. ', 'Here is ', 'a short answer.'], gapMs: 60 });
});

afterAll(() => closeConversationWindow(opened));

const shoot = (name: string) => execFileSync('import', ['-window', windowId, join(screens, `${name}.png`)]);

/** Runs one of the page-side watchers in the window with `args`. */
const watch = (watcher: (...args: never[]) => void, ...args: unknown[]) => host.session.execute(`(${watcher.toString()}).apply(null, arguments);`, ...args);

test('a sent message flies from the composer to its card while the reply streams', async () => {
  const message = 'How long should the evening routine be?';
  await clickElement(host.session, windowId, COMPOSER);
  await host.session.waitFor(`return document.activeElement?.matches(${JSON.stringify(COMPOSER)})`, 5_000);
  xdotool('type', '--delay', '4', message);
  await watch(watchSendFlight, message);
  pressKeys(windowId, 'Return');
  await host.session.waitFor('return window.__flightWatch.launch !== null', 5_000);
  shoot('host-send-in-flight');
  await expect
    .poll(() => host.session.execute<string>(`return [...document.querySelectorAll('article[aria-label="Halvera One message"]')].at(-1)?.innerText ?? ''`), poll)
    .toContain('a short answer.');
  shoot('host-send-landed');

  const flight = await host.session.execute<FlightWatch>('return window.__flightWatch;');
  expect(flight.error).toBe(null);
  const { launch, landing, states } = flight;
  expect(launch).not.toBe(null);
  expect(landing).not.toBe(null);
  expect(states.slice(launch!.at, landing!.at).every((state) => state.copy && state.card === null && state.owner === 'send-transfer' && state.phase === 'transferring')).toBe(true);
  const path = launch!.path;
  expect(path[0]!.top - path.at(-1)!.top).toBeGreaterThan(40);
  // The copy goes in the task in which the real card is back, and the card is drawn where the copy
  // stood: the reply written meanwhile changes the room below the card, and the lane glides over
  // that difference instead of the card jumping.
  expect(states[landing!.at]!.phase).toBe('settling');
  const stood = copyAt(path, landing!.copyTime);
  expect(Math.abs(stood.top - landing!.card!.top)).toBeLessThan(3);
  expect(Math.abs(stood.left - landing!.card!.left)).toBeLessThan(2);
  expect(states.slice(landing!.at).every((state) => !state.copy)).toBe(true);
  expect(await host.session.execute<number>(`return document.querySelectorAll('.send-flight__card').length;`)).toBe(0);
  expect(peer.requests.at(-1)?.messages.at(-1)?.content).toContain('evening routine');
});

test('in the column layout a new conversation pages in as the old one pages out', async () => {
  await host.session.execute(`localStorage.setItem('pocketparley:railMode', 'column'); location.reload();`);
  await loaded(host.session);
  await host.session.waitFor(`return document.querySelector('.main-window[data-layout="column"]') && document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
  const before = await host.session.execute<string>(`return document.querySelector('.title-row__name')?.textContent ?? '';`);
  await watch(watchPagedSwitch);
  await clickElement(host.session, windowId, 'button[aria-label="New conversation"]');
  await host.session.waitFor('return window.__switchWatch.seen !== null', 5_000);
  shoot('host-paged-switch');
  await host.session.waitFor(`return !document.querySelector('[data-paged-switch-ghost]')`, 5_000);
  const paging = await host.session.execute<SwitchWatch>('return window.__switchWatch;');
  expect(paging.error).toBe(null);
  const seen = paging.seen!;
  expect(seen.ghostName).toBe(before);
  expect(seen.liveName).not.toBe(before);
  expect(seen.live).toEqual(seen.ghost);
  expect(seen.ghost).toHaveLength(1);
  // Seeked through the move: a page apart all the way, both on screen at once in the middle, and
  // at the end only the new one, in its place.
  const height = await host.session.execute<number>('return innerHeight;');
  expect(new Set(seen.points.map((point) => Math.round(point.ghost.top - point.live.top))).size).toBe(1);
  expect(seen.points.some((point) => point.ghost.top < height && point.live.bottom > 0)).toBe(true);
  expect(seen.points.at(-1)!.ghost.top).toBeGreaterThanOrEqual(height);
  expect(paging.owners.every((owner) => owner === 'workspace-transition')).toBe(true);
  await host.session.waitFor(`return document.querySelector('.main-window__frame-fade .conversation-surface')?.dataset.conversationSceneOwner === 'rest'`, 5_000);
  // Both moves end together; the incoming one is awaited, whichever the page finished first.
  const live = await host.session.executeAsync<number>(
    `const fade = document.querySelector('.main-window__frame-fade:not([data-paged-switch-ghost])');
     await Promise.allSettled(fade.getAnimations().map((a) => a.finished));
     return fade.querySelector('.conversation-frame').getBoundingClientRect().top;`,
  );
  expect(live).toBe(10);
});
