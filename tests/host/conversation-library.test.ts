// The composer's media browser in the real window: in the sample conversation, whose patient sent
// a photo of their bedside, the attach menu's "From this chat" offers that photo again; chosen with
// the keyboard through X and sent, it makes a second card with the same picture, and the message
// the upstream received names the attachment. Screenshots in both schemes under
// build/screens/media-library.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import type { ConversationPeer } from './conversation-peer.ts';
import { closeConversationWindow, openConversationWindow, type ConversationWindow } from './conversation-window.ts';
import { clickElement, pressKeys } from './desktop.ts';
import type { HostWindow } from './host-session.ts';

let opened: ConversationWindow | undefined;
let peer: ConversationPeer;
let host: HostWindow;
let windowId: string;

const ATTACH = 'button[aria-label="Attach"]';
const BROWSER = '[role="listbox"][aria-label="Media browser"]';
const BEDSIDE_CARDS = 'article[aria-label="Your media: Bedside"]';
const poll = { timeout: 15_000, interval: 100 };
const screens = join(repoRoot, 'build', 'screens', 'media-library');

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  opened = await openConversationWindow();
  ({ peer, host, windowId } = opened);
  peer.answer = () => ({ pieces: ['The lamp ', 'is bright.'], gapMs: 20 });
});

afterAll(() => closeConversationWindow(opened));

const focused = () => host.session.execute<string | null>('return document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? null;');
const browserOpen = () => host.session.execute<boolean>(`return !!document.querySelector(${JSON.stringify(BROWSER)});`);

async function openFromThisChat(): Promise<void> {
  await clickElement(host.session, windowId, ATTACH);
  await expect.poll(focused, poll).toBe('Photo or scan');
  pressKeys(windowId, 'Right', 'Right');
  await expect.poll(focused, poll).toBe('From this chat');
  pressKeys(windowId, 'Return');
  await expect.poll(browserOpen, poll).toBe(true);
}

async function screenshot(name: string): Promise<void> {
  // The browser's entrance has run its course.
  await new Promise((resolve) => setTimeout(resolve, 700));
  execFileSync('import', ['-window', windowId, join(screens, `${name}.png`)]);
}

describe('the media browser in the real window', () => {
  test('a photo sent in the conversation is offered again, and choosing and sending it makes a second card with that picture', async () => {
    expect(await host.session.execute<number>(`return document.querySelectorAll(${JSON.stringify(BEDSIDE_CARDS)}).length;`)).toBe(1);
    await openFromThisChat();
    const labels = await host.session.execute<string[]>(`return [...document.querySelectorAll(${JSON.stringify(`${BROWSER} [role="option"]`)})].map((option) => option.getAttribute('aria-label'));`);
    expect(labels).toEqual([
      'Sleep notes: A week of handwritten sleep notes · in chat',
      'Bedside: Bedside table with lamp and phone charger · in chat',
      'Open the full library',
    ]);
    await expect.poll(focused, poll).toBe(labels[0]);
    pressKeys(windowId, 'Down');
    await expect.poll(focused, poll).toBe(labels[1]);
    await screenshot('window-light');

    pressKeys(windowId, 'Return');
    await expect.poll(browserOpen, poll).toBe(false);
    await host.session.waitFor('return document.querySelector(\'button[aria-label="Remove Bedside"]\')', 5_000);
    expect(await focused()).toBe('Say something…');
    // A message of the photo alone: Enter sends it.
    pressKeys(windowId, 'Return');

    await expect.poll(() => host.session.execute<number>(`return document.querySelectorAll(${JSON.stringify(BEDSIDE_CARDS)}).length;`), poll).toBe(2);
    const pictures = () =>
      host.session.execute<{ src: string; width: number }[]>(
        `return [...document.querySelectorAll(${JSON.stringify(`${BEDSIDE_CARDS} img`)})].map((image) => ({ src: image.currentSrc, width: image.complete ? image.naturalWidth : 0 }));`,
      );
    await expect.poll(async () => (await pictures()).map((picture) => picture.width), poll).toEqual([1200, 1200]);
    const [first, second] = await pictures();
    expect(second!.src).toBe(first!.src);
    await expect.poll(() => peer.requests.length, poll).toBe(1);
    expect(peer.requests[0]!.messages.at(-1)?.content).toMatch(/\n\[image attachment: Bedside\]$/);

    // The message has flown to its place, and the scene is free again.
    await expect.poll(() => host.session.execute<string | null>('return document.querySelector(".thread")?.getAttribute("data-conversation-scene-owner");'), poll).toBe('rest');
    // Offered again, the photo is the next generation of the same resource: still one entry.
    await openFromThisChat();
    expect(await host.session.execute<number>(`return document.querySelectorAll(${JSON.stringify(`${BROWSER} [role="option"][aria-label^="Bedside:"]`)}).length;`)).toBe(1);
    const theme = 'button[aria-label^="Theme:"]';
    pressKeys(windowId, 'Escape');
    await expect.poll(browserOpen, poll).toBe(false);
    expect(await focused()).toBe('Attach');

    await clickElement(host.session, windowId, theme);
    await clickElement(host.session, windowId, theme);
    await expect.poll(() => host.session.execute<string | null>('return document.documentElement.getAttribute("data-theme");'), poll).toBe('dark');
    await openFromThisChat();
    await screenshot('window-dark');
    pressKeys(windowId, 'Escape');
    await expect.poll(browserOpen, poll).toBe(false);
  });
});
