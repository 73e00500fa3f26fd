// A photo taken in through the composer in the real window: chosen for the page's file input as a
// user's choice would be, read by WebKit into the draft, kept in the stored draft across a
// reload, and sent to the real chat service, which hears only its name.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { buildDir } from '../support/paths.ts';
import { solidPng } from '../support/png.ts';
import type { ConversationPeer } from './conversation-peer.ts';
import { closeConversationWindow, COMPOSER, openConversationWindow, type ConversationWindow } from './conversation-window.ts';
import { clickSettled, dropFileAt, pressKeys } from './desktop.ts';
import { loaded, type HostWindow } from './host-session.ts';

let opened: ConversationWindow | undefined;
let peer: ConversationPeer;
let host: HostWindow;
let windowId: string;
let scratch: string;

const poll = { timeout: 15_000, interval: 100 };
const screens = join(buildDir, 'screens');

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'halvera-intake-'));
  opened = await openConversationWindow();
  ({ peer, host, windowId } = opened);
  peer.answer = () => ({ pieces: ['The photo is noted.'] });
});

afterAll(async () => {
  await closeConversationWindow(opened);
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const attachedNames = () =>
  host.session.execute<string[]>(`return [...document.querySelectorAll('[data-draft-attachment]')].map((row) => row.textContent);`);

describe('a photo attached in the window', () => {
  test('is read from the chosen file, survives a reload in the draft, and is sent as a picture the card shows', async () => {
    const photo = join(scratch, 'rash-left-arm.png');
    writeFileSync(photo, solidPng(160, 120, [200, 120, 90]));

    await clickSettled(host.session, windowId, 'button[aria-label="Attach"]');
    await host.session.waitFor(`return document.querySelector('[aria-label="Attachment sources"]')`, 5_000);
    await host.session.setFiles('input[type="file"]', [photo]);
    await expect.poll(attachedNames, poll).toEqual(['Attached: rash-left-arm.png']);
    expect(await host.session.execute<number>(`return document.querySelectorAll('[aria-label="Attachment sources"]').length;`)).toBe(0);

    // The draft is written 240 ms after a change; give it that and a little more, then start afresh.
    await new Promise((resolve) => setTimeout(resolve, 800));
    await host.session.refresh();
    await loaded(host.session);
    await host.session.waitFor(`return document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
    await expect.poll(attachedNames, poll).toEqual(['Attached: rash-left-arm.png']);

    await clickSettled(host.session, windowId, COMPOSER);
    pressKeys(windowId, 'Return');
    await expect.poll(() => peer.requests.length, poll).toBe(1);
    const sent = peer.requests[0]!;
    expect(sent.messages.at(-1)?.content).toContain('[image attachment: rash-left-arm.png]');
    expect(sent.raw).not.toContain('data:image');

    const picture = () =>
      host.session.execute<{ src: string; width: number; height: number } | null>(`
        const image = [...document.querySelectorAll('article[aria-label^="Your media"] img, article[aria-label="Your message"] img')].at(-1);
        return image && image.complete ? { src: image.src.slice(0, 22), width: image.naturalWidth, height: image.naturalHeight } : null;`);
    await expect.poll(picture, poll).toEqual({ src: 'data:image/png;base64,', width: 160, height: 120 });
    await expect.poll(attachedNames, poll).toEqual([]);
    mkdirSync(screens, { recursive: true });
    execFileSync('import', ['-window', 'root', join(screens, 'window-photo-sent.png')], { env: process.env });
  });

  test('a file dragged in from outside stands the intake ready, and a drop that brings only its name asks for the file instead', async () => {
    const letter = join(scratch, 'referral-letter.txt');
    writeFileSync(letter, 'Referral to dermatology.');
    const start = await host.session.currentUrl();
    await host.session.execute(`
      window.__intakeRows = [];
      new MutationObserver(() => {
        for (const row of document.querySelectorAll('[data-intake-object]')) window.__intakeRows.push(row.textContent);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    await dropFileAt(letter, { x: 900, y: 380 });
    expect(await host.session.execute<string[]>('return window.__intakeRows;')).toContain('Release to inspect fileReady at the import stage');
    // WebKitGTK keeps the contents of a file dragged in from outside from the page (see the window's
    // drop check), so the drop brings the file's name but no File: the object it took says so and
    // asks for the file to be chosen, and nothing is attached.
    await expect
      .poll(() => host.session.execute<string[]>(`return [...document.querySelectorAll('[data-intake-object]')].map((row) => row.textContent);`), poll)
      .toEqual([expect.stringContaining('referral-letter.txt')]);
    expect(await host.session.execute<string>(`return document.querySelector('[data-intake-object]').textContent;`)).toContain('Choose the file again to retry this import.');
    expect(await attachedNames()).toEqual([]);
    expect(await host.session.currentUrl()).toBe(start);
  });
});
