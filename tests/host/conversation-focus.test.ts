// The media reel and spatial focus in the real window, with real X clicks and keys on the sample
// conversation's pictures; screenshots of the window under build/screens/focus.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { clickElement, clickSettled as clickSettledAt, hostWindowId, pressKeys } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

const screens = join(repoRoot, 'build', 'screens', 'focus');
const poll = { timeout: 15_000, interval: 100 };
let host: HostWindow;
let windowId: string;

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  host = await openHostWindow();
  await loaded(host.session);
  await host.session.waitFor('return document.querySelector(\'button[aria-label="Open Sleep notes in media focus"]\')', 15_000);
  windowId = hostWindowId(host.pid());
});

afterAll(async () => host?.close());

const scene = () =>
  host.session.execute<string>(
    "const root = document.querySelector('section.conversation-surface'); return root.dataset.conversationSceneOwner + ' ' + root.dataset.conversationScenePhase;",
  );
const activeLabel = () => host.session.execute<string | null>('return document.activeElement?.getAttribute("aria-label") ?? null;');
const position = () => host.session.execute<string | null>("return document.querySelector('.media-reel__position')?.textContent ?? null;");
const clickSettled = (css: string) => clickSettledAt(host.session, windowId, css);
const shoot = (name: string) => execFileSync('import', ['-window', 'root', join(screens, `${name}.png`)]);

test('a picture in the sample conversation opens the reel; keys move it; Escape closes it and the card takes the focus back', async () => {
  // The title jumps a thread that follows its end back to its start, where the first picture is.
  await clickSettled('button[aria-label$=" — jump to the start or the end of this conversation"]');
  await clickSettled('button[aria-label="Open Sleep notes in media focus"]');
  await expect.poll(scene, poll).toBe('media-reel engaged');
  expect(await position()).toBe('1 / 2');
  pressKeys(windowId, 'Down');
  await expect.poll(position, poll).toBe('2 / 2');
  await new Promise((resolve) => setTimeout(resolve, 500));
  shoot('host-reel');
  pressKeys(windowId, 'Escape');
  await expect.poll(scene, poll).toBe('rest rest');
  await expect.poll(activeLabel, poll).toBe('Open Sleep notes in media focus');
});

test('a reply opens in spatial focus from its focus button and Escape closes it', async () => {
  await host.session.execute(`
    const card = [...document.querySelectorAll('article[aria-label="Halvera One message"]')].at(-1);
    card.scrollIntoView({ block: 'center' });
    card.setAttribute('data-e2e-card', '1');
    card.querySelector('button[aria-label="Open in spatial focus"]').setAttribute('data-e2e-focus', '1');`);
  // The actions show while the pointer is over the card: point at the card, then press the button.
  await clickSettled('[data-e2e-card="1"] p');
  await clickElement(host.session, windowId, '[data-e2e-focus="1"]');
  await expect.poll(scene, poll).toBe('spatial-focus engaged');
  await new Promise((resolve) => setTimeout(resolve, 300));
  shoot('host-focus');
  pressKeys(windowId, 'Escape');
  await expect.poll(scene, poll).toBe('rest rest');
});
