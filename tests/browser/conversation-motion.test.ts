// The flight of a sent message in real Chromium, with real keys: the copy leaves from the
// composer's text, the real card takes no room until the copy lands exactly on it, the reply is
// requested before the landing and streams after it, a message sent during the flight waits for
// it, another conversation shown mid-flight ends the flight and loses nothing, and reduced motion
// has no flight at all. The flight is read through its own Web Animations, seeked from inside the
// page in the tasks that launch and land it, so a loaded machine drawing few frames changes nothing.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { copyAt, watchSendFlight, type FlightWatch } from '../support/motion-watch.ts';
import { repoRoot } from '../support/paths.ts';
import { delta, done, pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const screens = join(repoRoot, 'build', 'screens', 'motion');
const suite = { id: 'chat-suite', name: 'Suite check-in', color: '#3b82f6', kind: 'conversation', participants: [] };

function turn(id: string, sequence: number, role: 'patient' | 'assistant', text: string) {
  return {
    id,
    turnId: id,
    workspaceId: 'chat-suite',
    type: 'text',
    name: id,
    title: id,
    content: text,
    description: '',
    createdAt: new Date(Date.UTC(2026, 3, 1, 10, sequence)).toISOString(),
    authorRole: role,
    sequence,
    lifecycle: 'stored',
    ...(role === 'assistant' ? { generation: { status: 'complete', startedAt: '2026-04-01T10:00:00.000Z', completedAt: '2026-04-01T10:00:01.000Z' } } : {}),
    blocks: [{ id: `${id}-t`, type: 'text', text }],
  };
}

const shortThread = [turn('s1', 1, 'patient', 'I slept badly again.'), turn('s2', 2, 'assistant', 'I am sorry to hear that. What time did you go to bed?')];
const longThread = Array.from({ length: 16 }, (_, i) =>
  turn(`t${i}`, i + 1, i % 2 === 0 ? 'patient' : 'assistant', `${i % 2 === 0 ? 'Question' : 'Answer'} ${i}: ${'a calm sentence about sleep. '.repeat(i % 2 === 0 ? 1 : 6)}`),
);

let pages: ConversationPages;
beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

const composer = (page: Page) => page.getByRole('textbox', { name: 'Say something…' });

async function openSuite(items: unknown[]): Promise<Page> {
  const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], items, only: [], inset: 229 });
  await composer(page).waitFor();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return page;
}

const flightWatch = (page: Page) => page.evaluate(() => (window as unknown as { __flightWatch: FlightWatch }).__flightWatch);
const atRest = (page: Page) => page.locator('.conversation-surface[data-conversation-scene-owner="rest"]').waitFor();

describe('the send flight', () => {
  it.each([
    ['an empty conversation', []],
    ['a short thread', shortThread],
    ['a thread that scrolls', longThread],
  ] as const)('in %s the text flies from the composer and lands on its card, the reply requested before it lands', async (name, items) => {
    const page = await openSuite([...items]);
    const message = 'Around midnight, and I woke at four.';
    await composer(page).click();
    await page.keyboard.type(message);
    const field = (await composer(page).boundingBox())!;
    await page.evaluate(watchSendFlight, message);
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    await page.waitForTimeout(170);
    await page.screenshot({ path: join(screens, `send-mid-flight-${name.replace(/ /g, '-')}.png`) });
    const reply = await request;
    expect(reply.body.messages.at(-1)?.content).toContain('Around midnight');
    await atRest(page);
    reply.write(delta('Waking at four is common. '));
    reply.end(delta('Let us look at it.') + done);
    await expect.poll(() => page.getByRole('article', { name: 'Halvera One message' }).last().textContent()).toContain('Let us look at it.');

    const watch = await flightWatch(page);
    expect(watch.error).toBe(null);
    const { launch, landing } = watch;
    expect(launch).not.toBe(null);
    expect(landing).not.toBe(null);
    // The real card, and the reply to it, take no room while the copy is in the air.
    const answered = (items as readonly { authorRole: string }[]).filter((item) => item.authorRole === 'assistant').length;
    expect(watch.states[launch!.at]).toMatchObject({ owner: 'send-transfer', phase: 'transferring', card: null, replies: answered });
    const inAir = watch.states.slice(launch!.at, landing!.at);
    expect(inAir.every((state) => state.copy && state.card === null && state.replies === answered)).toBe(true);
    expect(watch.states.at(-1)?.replies).toBe(answered + 1);
    // The copy is drawn on the composer's text at once, leaves from there and rises into the
    // thread, for 300..450 ms; the thread makes room on the same curve.
    const path = launch!.path;
    expect(Math.abs(watch.placed!.top - field.y)).toBeLessThan(24);
    expect(Math.abs(path[0]!.top - field.y)).toBeLessThan(24);
    expect(path[0]!.top - path.at(-1)!.top).toBeGreaterThan(60);
    expect(launch!.copy.duration).toBeGreaterThanOrEqual(300);
    expect(launch!.copy.duration).toBeLessThanOrEqual(450);
    for (const lane of launch!.lane) expect(lane).toEqual(launch!.copy);
    // The copy goes in the task in which the real card is back: the card is drawn where the copy
    // stood, and rests where the copy's flight ends. The reply was requested before that.
    expect(watch.states[landing!.at]!.phase).toBe('settling');
    const stood = copyAt(path, landing!.copyTime);
    expect(Math.abs(stood.top - landing!.card!.top)).toBeLessThan(2);
    expect(Math.abs(path.at(-1)!.top - landing!.rest!.top)).toBeLessThan(2);
    expect(Math.abs(path.at(-1)!.left - landing!.rest!.left)).toBeLessThan(2);
    expect(watch.states.slice(landing!.at).every((state) => !state.copy)).toBe(true);
    expect(landing!.requested).toBeGreaterThan(0);
    expect(await page.locator('.send-flight__card').count()).toBe(0);
    expect(await composer(page).evaluate((element) => element === document.activeElement)).toBe(true);
    expect(pageErrors(page)).toEqual([]);
  });

  it('a message sent during the flight keeps the field and goes once the first one has landed', async () => {
    const page = await openSuite(shortThread);
    await composer(page).click();
    await page.keyboard.type('First of two');
    const firstRequest = pages.nextReply();
    await page.keyboard.press('Enter');
    await page.locator('.send-flight__card').waitFor();
    await page.keyboard.type('Second of two');
    await page.keyboard.press('Enter');
    expect(await composer(page).inputValue()).toBe('');
    expect(await composer(page).evaluate((element) => element === document.activeElement)).toBe(true);
    const first = await firstRequest;
    first.end(delta('One.') + done);
    const second = await pages.nextReply();
    expect(second.body.messages.at(-1)?.content).toContain('Second of two');
    second.end(delta('Two.') + done);
    await atRest(page);
    await expect.poll(() => page.getByRole('article', { name: 'Your message' }).allTextContents()).toEqual([
      expect.stringContaining('I slept badly'),
      expect.stringContaining('First of two'),
      expect.stringContaining('Second of two'),
    ]);
    expect(pageErrors(page)).toEqual([]);
  });

  it('another conversation shown mid-flight ends the flight; the message and its reply are there on return', async () => {
    const page = await openSuite(shortThread);
    await composer(page).click();
    await page.keyboard.type('Sent just before leaving');
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    await page.locator('.send-flight__card').waitFor();
    // A change of conversation that does not wait for the scene (another window, a deletion).
    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('ws-pocketparley'));
    expect(await page.locator('.send-flight__card').count()).toBe(0);
    await atRest(page);
    const reply = await request;
    reply.end(delta('Answered while you were away.') + done);
    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('chat-suite'));
    const mine = page.getByRole('article', { name: 'Your message' }).last();
    await expect.poll(() => mine.textContent()).toContain('Sent just before leaving');
    expect(await mine.isVisible()).toBe(true);
    await expect.poll(() => page.getByRole('article', { name: 'Halvera One message' }).last().textContent()).toContain('Answered while you were away.');
    expect(await page.locator('.send-flight__card').count()).toBe(0);
    expect(pageErrors(page)).toEqual([]);
  });

  it('a stop during the flight lands the message at once and stops its reply', async () => {
    const page = await openSuite(shortThread);
    await composer(page).click();
    await page.keyboard.type('Stopped in the air');
    await page.evaluate(watchSendFlight, 'Stopped in the air');
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    // The reply is already asked for while the message is still in the air.
    await page.waitForFunction(() => (window as unknown as { __flightRequests: number }).__flightRequests > 0 && document.querySelector('.send-flight__card'));
    await page.keyboard.press('Escape');
    expect(await page.locator('.send-flight__card').count()).toBe(0);
    const mine = page.getByRole('article', { name: 'Your message' }).last();
    expect(await mine.textContent()).toContain('Stopped in the air');
    await (await request).end();
    await page.getByRole('group', { name: 'Reply stopped' }).waitFor();
    await atRest(page);
    expect(pageErrors(page)).toEqual([]);
  });

  it('with reduced motion the message is in its place at once, with no flight', async () => {
    const page = await openSuite(shortThread);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const message = 'No flight for this one';
    await composer(page).click();
    await page.keyboard.type(message);
    await page.evaluate(watchSendFlight, message);
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    const reply = await request;
    reply.end(delta('Fine.') + done);
    await expect.poll(() => page.getByRole('article', { name: 'Halvera One message' }).last().textContent()).toContain('Fine.');
    const { states } = await flightWatch(page);
    expect(states.some((state) => state.owner === 'send-transfer' || state.copy)).toBe(false);
    expect(states.at(-1)?.card).not.toBe(null);
  });
});
