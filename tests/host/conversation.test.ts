// Whole conversations in the real window, as a user holds them: real keys and clicks through X,
// the real chat service relaying to a recording upstream, so what left the device can be read on
// the bytes the upstream received.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { ConversationPeer } from './conversation-peer.ts';
import { closeConversationWindow, COMPOSER, openConversationWindow, type ConversationWindow } from './conversation-window.ts';
import { clickElement, clickSettled as clickSettledAt, pressKeys, xdotool } from './desktop.ts';
import { loaded, type HostWindow } from './host-session.ts';

let opened: ConversationWindow | undefined;
let peer: ConversationPeer;
let host: HostWindow;
let windowId: string;
let downloads: string;

const poll = { timeout: 15_000, interval: 100 };

beforeAll(async () => {
  opened = await openConversationWindow({
    prepare: ({ data, config }) => {
      downloads = join(data, '..', 'Downloads');
      mkdirSync(downloads);
      writeFileSync(join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    },
  });
  ({ peer, host, windowId } = opened);
});

afterAll(() => closeConversationWindow(opened));

beforeEach(() => {
  peer.answer = () => ({ pieces: ['Noted. ', 'Here is ', 'a short answer.'], gapMs: 20 });
});

/** Types into the composer with the keyboard and sends with Enter. */
async function send(text: string): Promise<void> {
  await clickElement(host.session, windowId, COMPOSER);
  await host.session.waitFor(`return document.activeElement?.matches(${JSON.stringify(COMPOSER)})`, 5_000);
  xdotool('type', '--delay', '4', text);
  pressKeys(windowId, 'Return');
}

const clickSettled = (css: string) => clickSettledAt(host.session, windowId, css);

const cardTexts = (label: string) =>
  host.session.execute<string[]>(
    `return [...document.querySelectorAll('article[aria-label=${JSON.stringify(label)}]')].map((card) => card.innerText);`,
  );
const lastReply = async () => (await cardTexts('Halvera One message')).at(-1) ?? '';
const lastMessage = async () => (await cardTexts('Your message')).at(-1) ?? '';
const count = (css: string) => host.session.execute<number>(`return document.querySelectorAll(${JSON.stringify(css)}).length;`);
const replyRunning = () => host.session.execute<boolean>('return !!document.querySelector(\'button[aria-label="Stop current send"]\');');

/** Points at a card so its actions show, then presses one of them. */
async function pressCardAction(cardLabel: string, index: number, action: string): Promise<void> {
  const card = `article[aria-label="${cardLabel}"]`;
  await host.session.execute(`document.querySelectorAll(${JSON.stringify(card)})[${index}].scrollIntoView({ block: 'center' });`);
  await host.session.execute(`document.querySelectorAll(${JSON.stringify(card)})[${index}].setAttribute('data-e2e-target', '1');`);
  await clickSettled('[data-e2e-target="1"]');
  const button = `[data-e2e-target="1"] button[aria-label="${action}"], [data-e2e-target="1"] ~ * button[aria-label="${action}"]`;
  await host.session.waitFor(`return document.querySelector(${JSON.stringify(button)})`, 5_000);
  await clickSettled(button);
  await host.session.execute(`document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target');`);
}

describe('a conversation in the window', () => {
  test('a message naming the patient streams its reply, and the name never leaves the device', async () => {
    peer.answer = () => ({ pieces: ['SYN-1042 ', 'should keep ', 'a sleep diary.'], gapMs: 30 });
    await send('Mara Lindqvist slept badly again; Mara woke at 3am and could not settle.');
    await expect.poll(() => peer.requests.length, poll).toBe(1);
    const sent = peer.requests[0]!;
    expect(sent.raw).not.toMatch(/Mara|Lindqvist/);
    expect(sent.messages.at(-1)?.content).toContain('SYN-1042 slept badly again');
    // The window shows the real name, in the message and in the re-identified reply.
    expect(await lastMessage()).toContain('Mara Lindqvist slept badly again');
    await expect.poll(lastReply, poll).toContain('Mara Lindqvist should keep a sleep diary.');
    await expect.poll(replyRunning, poll).toBe(false);
    // Focus is back in the composer, which is empty again.
    expect(await host.session.execute('return document.activeElement?.matches(arguments[0]) && document.activeElement.value === "";', COMPOSER)).toBe(true);
  });

  test('a surname alone, a relative and a birth date with a month name leave only as placeholders, and come back in the reply', async () => {
    await expect.poll(replyRunning, poll).toBe(false);
    // The upstream answers with the stand-ins it was given, as a model would when it refers back.
    peer.answer = (request) => {
      const text = request.messages.at(-1)?.content ?? '';
      const standIns = text.match(/\[[A-Z_]+_\d+\]|SYN-1042/g) ?? [];
      return { pieces: [`Noted for ${standIns.join(' and ')}.`] };
    };
    await send('Mrs Lindqvist (DOB 7 Sep 1988) came in with her husband Emeka today.');
    await expect.poll(lastReply, poll).toContain('Noted for');
    const sent = peer.requests.at(-1)!;
    expect(sent.raw).not.toMatch(/Lindqvist|Emeka|7 Sep 1988/);
    const reply = await lastReply();
    expect(reply).toContain('Emeka');
    expect(reply).toContain('7 Sep 1988');
    expect(reply).toMatch(/Lindqvist/);
  });

  test('stop after three deltas keeps their text and shows the stopped notice without a retry', async () => {
    peer.answer = () => ({ pieces: Array.from({ length: 30 }, (_, i) => `part${i + 1} `), gapMs: 250 });
    await send('Tell me everything about sleep hygiene.');
    await expect.poll(lastReply, poll).toContain('part3');
    await clickElement(host.session, windowId, 'button[aria-label="Stop current send"]');
    await expect.poll(() => count('[role="group"][aria-label="Reply stopped"]'), poll).toBe(1);
    const kept = await lastReply();
    expect(kept).toContain('part1 part2 part3');
    expect(kept).not.toContain('part30');
    expect(await count('[role="group"][aria-label="Reply stopped"] button')).toBe(0);
  });

  test('while a reply streams, the window holds a lock named after it that every window of the origin sees, and lets go once it has ended', async () => {
    // A second window of the origin cannot be opened in this host; the lock it would wait on can be seen.
    const heldReplyLocks = () =>
      host.session.executeAsync<string[]>('return (await navigator.locks.query()).held.map((lock) => lock.name).filter((name) => name.startsWith("pocketparley:reply:"));');
    peer.answer = () => ({ pieces: Array.from({ length: 8 }, (_, i) => `step${i + 1} `), gapMs: 150 });
    await send('Walk me through a wind-down routine.');
    await expect.poll(lastReply, poll).toContain('step2');
    expect(await heldReplyLocks()).toEqual([expect.stringMatching(/^pocketparley:reply:turn-assistant-[0-9a-z]+$/)]);
    await expect.poll(replyRunning, poll).toBe(false);
    await expect.poll(heldReplyLocks, poll).toEqual([]);
  });

  test('a refused request (HTTP 429) folds into the message, and "Try again" sends a new request', async () => {
    peer.answer = () => ({ status: 429 });
    const before = peer.requests.length;
    await send('Is melatonin safe with sertraline?');
    await expect.poll(() => count('[role="group"][aria-label="Message failed to send"]'), poll).toBe(1);
    expect(await lastMessage()).toContain('Failed to send');
    // A second failure leaves one notice: the newest.
    await send('And with trazodone?');
    await expect.poll(() => peer.requests.length, poll).toBe(before + 2);
    await expect.poll(lastMessage, poll).toContain('Failed to send');
    expect(await count('[role="group"][aria-label="Message failed to send"]')).toBe(1);

    peer.answer = () => ({ pieces: ['Both are usually fine together.'] });
    await clickElement(host.session, windowId, '[role="group"][aria-label="Message failed to send"] button');
    await expect.poll(() => peer.requests.length, poll).toBe(before + 3);
    await expect.poll(lastReply, poll).toContain('Both are usually fine together.');
    // The retried message has its answer now; its notice is gone (an older failure may show its own).
    await expect.poll(lastMessage, poll).not.toContain('Failed to send');
  });

  test('editing a message in mid-thread moves the later turns to recovery and asks again with the edited text', async () => {
    await send('First question: what is sleep latency?');
    await expect.poll(lastReply, poll).toContain('a short answer.');
    await expect.poll(replyRunning, poll).toBe(false);
    await send('Second question: and sleep efficiency?');
    await expect.poll(replyRunning, poll).toBe(true);
    await expect.poll(replyRunning, poll).toBe(false);
    const messages = await cardTexts('Your message');
    const index = messages.findIndex((text) => text.includes('First question'));
    const before = peer.requests.length;

    await pressCardAction('Your message', index, 'Edit this message and send it again');
    const field = 'textarea[aria-label^="Edit this message."]';
    await host.session.waitFor(`return document.activeElement?.matches(${JSON.stringify(field)})`, 5_000);
    pressKeys(windowId, 'ctrl+a');
    xdotool('type', '--delay', '4', 'First question, corrected: what is sleep onset latency?');
    pressKeys(windowId, 'Return');

    await expect.poll(() => peer.requests.length, poll).toBe(before + 1);
    const asked = peer.requests.at(-1)!;
    expect(asked.messages.at(-1)?.content).toMatch(/First question, corrected: what is sleep onset latency\?$/);
    expect(asked.raw).not.toContain('Second question');
    const recovered = () => host.session.execute<string[]>('return [...document.querySelectorAll("article")].map((card) => card.innerText.split("\\n")[0]).filter((line) => line.endsWith(" moved to recovery"));');
    await expect.poll(recovered, poll).toEqual(['Answer moved to recovery', 'Message moved to recovery', 'Answer moved to recovery']);
    await expect.poll(replyRunning, poll).toBe(false);
  });

  test('regenerating a reply asks again for the same message', async () => {
    await expect.poll(replyRunning, poll).toBe(false);
    const before = peer.requests.length;
    peer.answer = () => ({ pieces: ['A second, ', 'fresh answer.'] });
    const replies = await cardTexts('Halvera One message');
    await pressCardAction('Halvera One message', replies.length - 1, 'Regenerate this response');
    await expect.poll(() => peer.requests.length, poll).toBe(before + 1);
    expect(peer.requests.at(-1)!.messages.at(-1)?.role).toBe('user');
    await expect.poll(lastReply, poll).toContain('A second, fresh answer.');
  });

  test('a permission the assistant asks for is answered with a press, and the answer reaches the next request', async () => {
    const fence = [
      '```parley:inquiry',
      '{"kind":"permission","prompt":"May I draft a sleep diary template for this patient?","accept":"Draft it","decline":"Not now"}',
      '```',
    ].join('\n');
    peer.answer = () => ({ pieces: ['I can help with that.\n\n', fence] });
    await send('Could you help me set up a sleep diary?');
    await host.session.waitFor('return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Draft it")', 15_000);
    await expect.poll(replyRunning, poll).toBe(false);
    const before = peer.requests.length;
    peer.answer = () => ({ pieces: ['Here is the template.'] });
    await host.session.execute('[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Draft it").setAttribute("data-e2e-accept", "1");');
    await clickSettled('[data-e2e-accept="1"]');
    await expect.poll(() => peer.requests.length, poll).toBe(before + 1);
    expect(peer.requests.at(-1)!.messages.at(-1)?.content).toMatch(/\[permission accepted\]$/);
    await expect.poll(lastReply, poll).toContain('Here is the template.');
  });

  test('after the page starts again, the next reply is asked with the earlier turns of the thread', async () => {
    await expect.poll(replyRunning, poll).toBe(false);
    // Saves follow a change by 700 ms; wait until nothing is queued any more, then start afresh.
    await expect.poll(() => host.session.execute<number>('return [...document.querySelectorAll("article")].filter((card) => /\\b(queued|sending)\\b/.test(card.innerText)).length;'), poll).toBe(0);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await host.session.refresh();
    await loaded(host.session);
    await host.session.waitFor(`return document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
    await expect.poll(lastReply, poll).toContain('Here is the template.');
    peer.answer = () => ({ pieces: ['Welcome back.'] });
    await send('One more question after the restart.');
    await expect.poll(lastReply, poll).toContain('Welcome back.');
    const asked = peer.requests.at(-1)!;
    expect(asked.messages.at(-1)?.content).toMatch(/One more question after the restart\.$/);
    expect(asked.messages.some((message) => message.role === 'assistant' && message.content.includes('Here is the template.'))).toBe(true);
    expect(asked.messages.some((message) => message.content.includes('[permission accepted]'))).toBe(true);
  });

  test('choosing Sage in the composer sends the next request with its model and its thinking approach', async () => {
    await expect.poll(replyRunning, poll).toBe(false);
    await clickSettled('button[aria-label^="Persona: "]');
    await host.session.waitFor('return document.querySelector(\'[role="option"][aria-label^="Sage: "]\')', 5_000);
    await clickSettled('[role="option"][aria-label^="Sage: "]');
    await host.session.waitFor('return document.querySelector(\'button[aria-label^="Persona: Sage, using "]\')', 5_000);
    peer.answer = () => ({ pieces: ['Let us weigh the options.'] });
    const before = peer.requests.length;
    await send('Which is better here, CBT-I or a hypnotic?');
    await expect.poll(() => peer.requests.length, poll).toBe(before + 1);
    const asked = peer.requests.at(-1)!;
    // The chat service routes the catalogue's "seek_eu" to this upstream model.
    expect(asked.model).toBe('qwen/deepseek-v4-pro');
    expect(asked.messages.at(-1)?.content).toContain('Thinking approach: Examine assumptions and trade-offs before answering.');
    await expect.poll(lastReply, poll).toContain('Let us weigh the options.');
  });

  test('"Export" saves the conversation as a Markdown file in the download folder', async () => {
    await expect.poll(replyRunning, poll).toBe(false);
    // The last message may still be flying to its place, and the shortcuts wait for it to land.
    await host.session.waitFor('return document.querySelector("[data-conversation-scene-owner]")?.dataset.conversationSceneOwner === "rest"', 5_000);
    await clickElement(host.session, windowId, 'button[aria-label="Tools"]');
    await host.session.waitFor('return [...document.querySelectorAll("button")].find((b) => /^Export/.test(b.getAttribute("aria-label") ?? b.textContent ?? ""))', 5_000);
    await host.session.execute('[...document.querySelectorAll("button")].find((b) => /^Export/.test(b.getAttribute("aria-label") ?? b.textContent ?? "")).setAttribute("data-e2e-export", "1");');
    await clickElement(host.session, windowId, '[data-e2e-export="1"]');
    await expect.poll(() => (existsSync(downloads) ? readdirSync(downloads).filter((name) => name.endsWith('.md')) : []), poll).toHaveLength(1);
    const [file] = readdirSync(downloads).filter((name) => name.endsWith('.md'));
    const text = readFileSync(join(downloads, file!), 'utf8');
    expect(text).toContain('Mara Lindqvist slept badly again');
    expect(text).toContain('Here is the template.');
  });
});
