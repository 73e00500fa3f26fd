// The flight of a sent message in real Chromium, with real keys: the copy leaves from the
// composer's text, the real card takes no room until the copy lands exactly on it, the reply is
// requested before the landing and streams after it, a message sent during the flight waits for
// it, another conversation shown mid-flight ends the flight and loses nothing, and reduced motion
// has no flight at all. Frames are sampled in the page, one per display frame.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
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

interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}
interface Sample {
  t: number;
  owner: string;
  phase: string;
  copy: Box | null;
  /** The real card of the message under test: null while it takes no room. */
  card: Box | null;
  /** Assistant cards that take room in the lane. */
  replies: number;
}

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

/** Samples every display frame: the scene owner, the flying copy and the real card whose text is `text`. */
async function sampleFrames(page: Page, text: string): Promise<void> {
  await page.evaluate((message) => {
    const w = window as unknown as { samples: Sample[]; requestedAt: number[] };
    w.samples = [];
    w.requestedAt = [];
    const fetched = window.fetch.bind(window);
    window.fetch = (input, init) => {
      if (String(input).includes('/api/chat')) w.requestedAt.push(performance.now());
      return fetched(input, init);
    };
    const box = (element: Element | null | undefined) => {
      if (!element) return null;
      const { top, left, width, height } = element.getBoundingClientRect();
      return { top, left, width, height };
    };
    const tick = () => {
      const surface = document.querySelector<HTMLElement>('.conversation-surface');
      const row = [...document.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item][data-side="you"]')].find((candidate) => candidate.textContent?.includes(message));
      const replies = [...document.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item][data-side="assistant"]')].filter((candidate) => !candidate.hidden);
      w.samples.push({
        t: performance.now(),
        owner: surface?.dataset.conversationSceneOwner ?? '',
        phase: surface?.dataset.conversationScenePhase ?? '',
        copy: box(document.querySelector('.send-flight__card .turn-card')),
        card: row && !row.hidden ? box(row.querySelector('.turn-card')) : null,
        replies: replies.length,
      });
      if (w.samples.length < 600) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, text);
}

const samples = (page: Page) => page.evaluate(() => (window as unknown as { samples: Sample[] }).samples);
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
    await sampleFrames(page, message);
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

    const frames = await samples(page);
    const moving = frames.filter((frame) => frame.owner === 'send-transfer' && frame.phase === 'transferring');
    const settling = frames.filter((frame) => frame.phase === 'settling');
    expect(moving.length).toBeGreaterThan(5);
    // The real card, and the reply to it, take no room while the copy is in the air.
    const answered = (items as readonly { authorRole: string }[]).filter((item) => item.authorRole === 'assistant').length;
    expect(moving.every((frame) => frame.card === null && frame.replies === answered)).toBe(true);
    expect(frames.at(-1)?.replies).toBe(answered + 1);
    // The copy leaves from the composer's text and rises into the thread.
    const first = moving.find((frame) => frame.copy !== null)!.copy!;
    expect(Math.abs(first.top - field.y)).toBeLessThan(24);
    expect(first.top - moving.at(-1)!.copy!.top).toBeGreaterThan(60);
    // Where the copy lands, the real card stands in the next frame, and the copy is gone.
    expect(settling.length).toBeGreaterThan(0);
    const landed = moving.at(-1)!.copy!;
    expect(Math.abs(landed.top - settling[0]!.card!.top)).toBeLessThan(2);
    expect(Math.abs(landed.left - settling[0]!.card!.left)).toBeLessThan(2);
    expect(settling.every((frame) => frame.copy === null)).toBe(true);
    // The flight took 300..450 ms and the reply was requested before the message landed.
    const landedAt = settling[0]!.t;
    expect(landedAt - moving[0]!.t).toBeGreaterThan(250);
    expect(landedAt - moving[0]!.t).toBeLessThan(520);
    const requestedAt = await page.evaluate(() => (window as unknown as { requestedAt: number[] }).requestedAt[0]!);
    expect(requestedAt).toBeLessThan(landedAt);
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
    await sampleFrames(page, 'Stopped in the air');
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    // The reply is already asked for while the message is still in the air.
    await page.waitForFunction(() => (window as unknown as { requestedAt: number[] }).requestedAt.length > 0 && document.querySelector('.send-flight__card'));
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
    await sampleFrames(page, message);
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    const reply = await request;
    reply.end(delta('Fine.') + done);
    await expect.poll(() => page.getByRole('article', { name: 'Halvera One message' }).last().textContent()).toContain('Fine.');
    const frames = await samples(page);
    expect(frames.some((frame) => frame.owner === 'send-transfer' || frame.copy !== null)).toBe(false);
    expect(frames.at(-1)?.card).not.toBe(null);
  });
});
