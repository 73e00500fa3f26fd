// The motion of the conversation in the real window, with real keys and clicks through X and the
// real chat service: a sent message flies from the composer and lands on its card while the reply
// streams, and in the column layout a new conversation pages in as the old one pages out. Frames
// are sampled in the page, one per display frame; pictures of the window are kept for review.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { startConversationPeer, type ConversationPeer } from './conversation-peer.ts';
import { clickElement, hostWindowId, pressKeys, xdotool } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

const COMPOSER = 'textarea[aria-label="Say something…"]';
const screens = join(repoRoot, 'build', 'screens', 'motion');
const poll = { timeout: 15_000, interval: 100 };

let peer: ConversationPeer;
let host: HostWindow;
let windowId: string;

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  peer = await startConversationPeer();
  peer.answer = () => ({ pieces: ['Noted. ', 'Here is ', 'a short answer.'], gapMs: 60 });
  host = await openHostWindow({ chatServiceCertificate: peer.service.certificate });
  await loaded(host.session);
  await host.session.waitFor(`return document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
  windowId = hostWindowId(host.pid());
});

afterAll(async () => {
  await host?.close();
  await peer?.stop();
});

const shoot = (name: string) => execFileSync('import', ['-window', windowId, join(screens, `${name}.png`)]);

interface Sample {
  phase: string;
  owner: string;
  copy: { top: number; left: number } | null;
  card: { top: number; left: number } | null;
}

/** Starts sampling every display frame: the scene, the flying copy and the card whose text is `text`. */
const startSampling = (text: string) =>
  host.session.execute(
    `const text = arguments[0];
     window.__samples = [];
     const box = (element) => { if (!element) return null; const r = element.getBoundingClientRect(); return { top: r.top, left: r.left }; };
     const tick = () => {
       const surface = document.querySelector('.main-window__frame-fade .conversation-surface');
       const row = [...document.querySelectorAll('.thread__lane > [data-thread-item][data-side="you"]')].find((r) => r.textContent.includes(text));
       window.__samples.push({
         phase: surface?.dataset.conversationScenePhase ?? '',
         owner: surface?.dataset.conversationSceneOwner ?? '',
         copy: box(document.querySelector('.send-flight__card .turn-card')),
         card: row && !row.hidden ? box(row.querySelector('.turn-card')) : null,
       });
       if (window.__samples.length < 400) requestAnimationFrame(tick);
     };
     requestAnimationFrame(tick);`,
    text,
  );

test('a sent message flies from the composer to its card while the reply streams', async () => {
  const message = 'How long should the evening routine be?';
  await clickElement(host.session, windowId, COMPOSER);
  await host.session.waitFor(`return document.activeElement?.matches(${JSON.stringify(COMPOSER)})`, 5_000);
  xdotool('type', '--delay', '4', message);
  await startSampling(message);
  pressKeys(windowId, 'Return');
  await host.session.waitFor(`return document.querySelector('.send-flight__card')`, 5_000);
  shoot('host-send-in-flight');
  await expect
    .poll(() => host.session.execute<string>(`return [...document.querySelectorAll('article[aria-label="Halvera One message"]')].at(-1)?.innerText ?? ''`), poll)
    .toContain('a short answer.');
  shoot('host-send-landed');

  const frames = await host.session.execute<Sample[]>('return window.__samples;');
  const moving = frames.filter((frame) => frame.phase === 'transferring');
  expect(moving.length).toBeGreaterThan(3);
  expect(moving.every((frame) => frame.card === null && frame.owner === 'send-transfer')).toBe(true);
  const path = moving.filter((frame) => frame.copy !== null).map((frame) => frame.copy!.top);
  expect(path[0]! - path.at(-1)!).toBeGreaterThan(40);
  // Where the copy lands, the real card stands in the next frame, and the copy is gone: the reply
  // written meanwhile changes the room below the card, and the lane glides over that difference
  // (its first step is within a pixel or two) instead of the card jumping.
  const settling = frames.filter((frame) => frame.phase === 'settling');
  const landed = moving.at(-1)!.copy!;
  expect(Math.abs(landed.top - settling[0]!.card!.top)).toBeLessThan(3);
  expect(Math.abs(landed.left - settling[0]!.card!.left)).toBeLessThan(2);
  expect(settling.every((frame) => frame.copy === null)).toBe(true);
  expect(await host.session.execute<number>(`return document.querySelectorAll('.send-flight__card').length;`)).toBe(0);
  expect(peer.requests.at(-1)?.messages.at(-1)?.content).toContain('evening routine');
});

test('in the column layout a new conversation pages in as the old one pages out', async () => {
  await host.session.execute(`localStorage.setItem('pocketparley:railMode', 'column'); location.reload();`);
  await loaded(host.session);
  await host.session.waitFor(`return document.querySelector('.main-window[data-layout="column"]') && document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
  await host.session.execute(
    `window.__pages = [];
     const tick = () => {
       const ghost = document.querySelector('[data-paged-switch-ghost] .conversation-frame');
       const live = document.querySelector('.main-window__frame-fade:not([data-paged-switch-ghost]) .conversation-frame');
       window.__pages.push({ ghost: ghost ? ghost.getBoundingClientRect().top : null, live: live.getBoundingClientRect().top, height: innerHeight });
       if (window.__pages.length < 300) requestAnimationFrame(tick);
     };
     requestAnimationFrame(tick);`,
  );
  await clickElement(host.session, windowId, 'button[aria-label="New conversation"]');
  await host.session.waitFor(`return document.querySelector('[data-paged-switch-ghost]')`, 5_000);
  shoot('host-paged-switch');
  await host.session.waitFor(`return !document.querySelector('[data-paged-switch-ghost]')`, 5_000);
  const frames = await host.session.execute<{ ghost: number | null; live: number; height: number }[]>('return window.__pages;');
  const moving = frames.filter((frame) => frame.ghost !== null);
  // Both frames on screen at once, a page apart, and at the end only the new one, in its place.
  expect(moving.some((frame) => frame.ghost! < frame.height && frame.live > -frame.height + 40)).toBe(true);
  expect(new Set(moving.map((frame) => Math.round(frame.ghost! - frame.live))).size).toBe(1);
  expect(frames.at(-1)).toMatchObject({ ghost: null, live: 10 });
});
