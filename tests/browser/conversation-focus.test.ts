// Spatial focus and the media reel in real Chromium with real presses, keys, wheel and drags, over
// the real board, reply controller and page store: a conversation seeded with three pictures, one
// of them an evidence source cited by a reply. Screenshots for review under build/screens/focus.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { VerevuruzItem } from '../../client/model/workspace.ts';
import { repoRoot } from '../support/paths.ts';
import { pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const screens = join(repoRoot, 'build', 'screens', 'focus');
const WS = 'chat-focus';
const created = (minute: number) => `2026-12-30T09:${String(minute).padStart(2, '0')}:00.000Z`;
const picture = (id: string, file: string, name: string, detail: string) => ({ id, type: 'image', url: `/${file}`, name, detail, origin: 'local', intrinsicWidth: 1200, intrinsicHeight: 900 });

const conversation = {
  id: WS,
  name: 'Medication labels',
  color: '#3b82f6',
  kind: 'conversation',
  participants: [{ id: 'p-ines', workspaceId: WS, canonicalName: 'Ines Morrow', nickname: 'Ines', role: 'patient' }],
};

function turn(id: string, sequence: number, role: 'patient' | 'assistant', blocks: unknown[], extra: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return {
    id,
    workspaceId: WS,
    type: 'text',
    name: id,
    title: id,
    content: '',
    description: '',
    createdAt: created(sequence),
    turnId: id,
    actorId: role === 'patient' ? 'p-ines' : 'assistant',
    authorRole: role,
    parentTurnId: null,
    sequence,
    lifecycle: 'stored',
    ...(role === 'assistant' ? { generation: { status: 'complete', startedAt: created(sequence), completedAt: created(sequence) } } : {}),
    blocks,
    ...extra,
  } as VerevuruzItem;
}

const items: VerevuruzItem[] = [
  turn('u1', 1, 'patient', [
    { id: 'u1-text-0', type: 'text', text: 'These are the label and my organiser for this week.' },
    { id: 'u1-media-a', type: 'media', media: picture('a', 'conversation-medication-label.svg', 'Medication label', 'SVG · photographed label') },
    { id: 'u1-media-b', type: 'media', media: picture('b', 'conversation-pill-organizer.jpg', 'Pill organiser', 'JPEG · this week') },
  ], {
    evidenceSource: { id: 'src-label', name: 'Medication label', lifecycle: 'ready', mediaType: 'image', locators: [{ id: 'loc-dose', page: 1, bbox: { left: 0.12, top: 0.3, width: 0.5, height: 0.14 } }] },
  }),
  turn('a1', 2, 'assistant', [
    { id: 'a1-seg-0', type: 'text', text: 'The label asks for one tablet twice a day with food' },
    { id: 'a1-ev-0', type: 'evidence', evidenceSourceId: 'src-label', locatorId: 'loc-dose' },
    { id: 'a1-seg-1', type: 'text', text: '. Two evening slots in the organiser are still full.' },
  ]),
  turn('u2', 3, 'patient', [
    { id: 'u2-media-c', type: 'media', media: picture('c', 'conversation-bp-trend.svg', 'Blood pressure trend', 'SVG · last two weeks') },
    { id: 'u2-text-0', type: 'text', text: 'And here is my blood pressure since I started.' },
  ]),
];

let pages: ConversationPages;
beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

async function openFocusConversation(scheme: 'light' | 'dark' = 'light', narrow = false): Promise<Page> {
  const viewport = narrow ? { width: 600, height: 700 } : { width: 1280, height: 800 };
  const page = await pages.open({ conversationId: WS, workspaces: [conversation], items, only: [], inset: narrow ? 0 : 229, compact: narrow }, viewport, scheme);
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  return page;
}

const scene = (page: Page) =>
  page.locator('section.conversation-surface').evaluate((root) => `${root.getAttribute('data-conversation-scene-owner')} ${root.getAttribute('data-conversation-scene-phase')}`);
const position = (page: Page) => page.getByRole('group', { name: 'Media focus navigation' }).locator('.media-reel__position').textContent();
const activeLabel = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName ?? null);
const threadScroll = (page: Page) => page.locator('.thread').evaluate((element) => element.scrollTop);
const auditActions = (page: Page) =>
  page.evaluate(async () => {
    const store = (window as unknown as { surface: { store: { listAuditEvents(): Promise<{ action: string; targetId: string }[]> } } }).surface.store;
    return (await store.listAuditEvents()).map((event) => `${event.action} ${event.targetId}`);
  });
const removeItems = (page: Page, ids: string[]) =>
  page.evaluate((gone) => {
    const board = (window as unknown as { surface: { board: { getSnapshot(): { items: { id: string }[] }; setItems(items: unknown[]): void } } }).surface.board;
    board.setItems(board.getSnapshot().items.filter((item) => !gone.includes(item.id)));
  }, ids);

/** Opens from the keyboard: focus needs no stable box while the thread still settles at its end. */
async function pressOpen(page: Page, name: string) {
  await page.getByRole('button', { name }).focus();
  await page.keyboard.press('Enter');
}

async function settled(page: Page) {
  await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished.catch(() => undefined))));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

describe('the media reel', () => {
  it('opens from a media card on it in the middle, moves by keys, buttons, wheel and drag in lane order, and Escape gives the focus back', async () => {
    const page = await openFocusConversation();
    const open = page.getByRole('button', { name: 'Open Pill organiser in media focus' });
    await open.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => scene(page)).toBe('media-reel engaged');
    expect(await position(page)).toBe('2 / 3');
    expect(await page.getByRole('textbox', { name: 'Say something…' }).isDisabled()).toBe(true);
    // Behind the reel the thread shows its subject only.
    await expect.poll(() => page.locator('.thread [data-thread-item]:not([hidden])').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-thread-item')))).toEqual(['u1::media::u1-media-b']);

    for (const [key, expected] of [['ArrowDown', '3 / 3'], ['ArrowDown', '3 / 3'], ['Home', '1 / 3'], ['ArrowUp', '1 / 3'], ['End', '3 / 3'], ['ArrowUp', '2 / 3']] as const) {
      await page.keyboard.press(key);
      await expect.poll(() => position(page)).toBe(expected);
    }
    await page.getByRole('button', { name: 'Previous media' }).click();
    await expect.poll(() => position(page)).toBe('1 / 3');
    expect(await page.getByRole('button', { name: 'Previous media' }).isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Next media' }).click();
    await expect.poll(() => position(page)).toBe('2 / 3');

    // A wheel of more than half a slot, from a slot at rest, settles on the next media once it stops.
    await expect.poll(() => page.locator('.media-reel__slot[aria-current]').evaluate((slot) => (slot as HTMLElement).style.transform)).toContain('translateY(0px)');
    const viewport = page.locator('.media-reel__viewport');
    const box = (await viewport.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, box.height * 0.45);
    await expect.poll(() => position(page)).toBe('3 / 3');
    await expect.poll(() => page.locator('.media-reel__slot[aria-current]').getAttribute('data-media-id')).toBe('u2::media::u2-media-c');

    // A drag downwards brings the earlier media back into the middle.
    await page.mouse.move(box.x + box.width / 2, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + 204);
    expect(await position(page)).toBe('3 / 3');
    await page.mouse.move(box.x + box.width / 2, box.y + 520, { steps: 12 });
    await page.mouse.up();
    await expect.poll(() => position(page)).not.toBe('3 / 3');

    // Tab goes round the reel's own controls, never out to the thread behind it.
    for (let i = 0; i < 5; i += 1) {
      await page.keyboard.press('Tab');
      expect(await page.evaluate(() => !!document.activeElement?.closest('.media-reel'))).toBe(true);
    }
    await page.keyboard.press('Escape');
    expect(await scene(page)).toBe('media-reel recovering');
    await expect.poll(() => scene(page)).toBe('rest rest');
    await expect.poll(() => activeLabel(page)).toBe('Open Pill organiser in media focus');
    expect(await page.getByRole('dialog', { name: 'Media focus' }).count()).toBe(0);
    expect(pageErrors(page)).toEqual([]);
  });

  it('fails with its message when no media is left and closes by itself', async () => {
    const page = await openFocusConversation();
    await pressOpen(page, 'Open Blood pressure trend in media focus');
    await expect.poll(() => scene(page)).toBe('media-reel engaged');
    await removeItems(page, ['u2']);
    await expect.poll(() => position(page)).toBe('2 / 2');
    await removeItems(page, ['u1']);
    await page.getByRole('alert').filter({ hasText: 'There is no longer any media to show in this conversation.' }).waitFor();
    expect(await scene(page)).toBe('media-reel failed');
    await expect.poll(() => scene(page)).toBe('rest rest');
    expect(pageErrors(page)).toEqual([]);
  });
});

describe('spatial focus', () => {
  it('opens a card enlarged from its focus button; a second press closes it and the scroll and focus come back', async () => {
    const page = await openFocusConversation();
    const reply = page.getByRole('article', { name: 'Halvera One message' });
    await reply.hover();
    const button = reply.getByRole('button', { name: 'Open in spatial focus' });
    await button.focus();
    const scrollBefore = await threadScroll(page);
    await page.keyboard.press('Enter');
    expect(await scene(page)).toBe('spatial-focus entering');
    await expect.poll(() => scene(page)).toBe('spatial-focus engaged');
    const dialog = page.getByRole('dialog', { name: 'Halvera One message' });
    expect(await dialog.textContent()).toContain('twice a day with food');
    await expect.poll(() => activeLabel(page)).toBe('Halvera One message');
    expect(await page.locator('.thread [data-thread-item]:not([hidden])').count()).toBe(1);

    // Enter on the enlarged item is the second press.
    await page.keyboard.press('Enter');
    expect(await scene(page)).toBe('spatial-focus exiting');
    await expect.poll(() => scene(page), { timeout: 3000 }).toBe('rest rest');
    await expect.poll(() => activeLabel(page)).toBe('Open in spatial focus');
    expect(await threadScroll(page)).toBe(scrollBefore);

    // Enter on a card that holds the keyboard focus opens it too; Escape and the close button close.
    await page.getByRole('article', { name: 'Your message' }).last().focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => scene(page)).toBe('spatial-focus engaged');
    await page.keyboard.press('Escape');
    await expect.poll(() => scene(page), { timeout: 3000 }).toBe('rest rest');
    expect(pageErrors(page)).toEqual([]);
  });

  it('a citation opens its evidence picture with its box; the enlarged picture closes it; a refused opening is still recorded', async () => {
    const page = await openFocusConversation();
    // The thread's card shows the picture whole, with the box where the locator puts it.
    const card = page.getByRole('article', { name: 'Your media: Medication label' });
    const picture = card.getByRole('img', { name: 'Medication label' });
    await expect.poll(() => picture.evaluate((image) => (image as HTMLImageElement).complete && (image as HTMLImageElement).naturalWidth > 0)).toBe(true);
    const shown = await card.evaluate((article) => {
      const image = article.querySelector('img')!.getBoundingClientRect();
      const box = article.querySelector('[aria-label="Evidence location on page 1"]')!.getBoundingClientRect();
      const natural = article.querySelector('img')!;
      return {
        box: [(box.left - image.left) / image.width, (box.top - image.top) / image.height, box.width / image.width, box.height / image.height],
        // Drawn at the picture's own proportions: nothing of it is cut away.
        aspect: image.width / image.height - natural.naturalWidth / natural.naturalHeight,
      };
    });
    shown.box.forEach((value, index) => expect(value).toBeCloseTo([0.12, 0.3, 0.5, 0.14][index]!, 2));
    expect(Math.abs(shown.aspect)).toBeLessThan(0.02);
    await card.screenshot({ path: join(screens, 'evidence-card-light.png') });
    await pressOpen(page, 'Inspect source 1');
    await expect.poll(() => scene(page)).toBe('spatial-focus engaged');
    const dialog = page.getByRole('dialog', { name: 'Your media: Medication label' });
    await dialog.getByRole('img', { name: 'Evidence location on page 1' }).waitFor();
    await settled(page);
    await page.screenshot({ path: join(screens, 'evidence-focus-light.png') });
    await dialog.getByRole('img', { name: 'Medication label' }).click();
    await expect.poll(() => scene(page), { timeout: 3000 }).toBe('rest rest');

    // With find-in-chat open the focus declines, and the opening is recorded all the same.
    await page.keyboard.press('Control+f');
    await page.keyboard.type('twice');
    await page.getByText('1 of 1').waitFor();
    await pressOpen(page, 'Inspect source 1');
    expect(await scene(page)).toBe('search engaged');
    await expect.poll(() => auditActions(page)).toEqual(['evidence-opened loc-dose', 'evidence-opened loc-dose']);
    expect(pageErrors(page)).toEqual([]);
  });

  it('with reduced motion the focus and the reel close without their exit time', async () => {
    const page = await openFocusConversation();
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.getByRole('article', { name: 'Halvera One message' }).getByRole('button', { name: 'Open in spatial focus' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => scene(page)).toBe('spatial-focus engaged');
    await page.keyboard.press('Escape');
    expect(await scene(page)).toBe('rest rest');
    await expect.poll(() => activeLabel(page)).toBe('Open in spatial focus');

    await pressOpen(page, 'Open Medication label in media focus');
    expect(await scene(page)).toBe('media-reel engaged');
    await page.keyboard.press('End');
    expect(await position(page)).toBe('3 / 3');
    await page.keyboard.press('Escape');
    expect(await scene(page)).toBe('rest rest');
    expect(pageErrors(page)).toEqual([]);
  });

  it('fails with its message when the target vanishes and closes by itself', async () => {
    const page = await openFocusConversation();
    await page.getByRole('article', { name: 'Your media: Pill organiser' }).getByRole('button', { name: 'Open in spatial focus' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => scene(page)).toBe('spatial-focus engaged');
    await removeItems(page, ['u1']);
    await page.getByRole('alert').filter({ hasText: 'This object is no longer available in the active conversation.' }).waitFor();
    await expect.poll(() => scene(page)).toBe('rest rest');
    await expect.poll(() => activeLabel(page)).toBe('Say something…');
    expect(pageErrors(page)).toEqual([]);
  });
});

describe('on screen', () => {
  it.each([
    ['light', false],
    ['dark', false],
    ['dark', true],
  ] as const)('draws the reel and the focus in the %s scheme (narrow: %s)', async (scheme, narrow) => {
    const page = await openFocusConversation(scheme, narrow);
    const name = `${scheme}${narrow ? '-narrow' : ''}`;
    await pressOpen(page, 'Open Pill organiser in media focus');
    await expect.poll(() => scene(page)).toBe('media-reel engaged');
    await settled(page);
    await page.screenshot({ path: join(screens, `reel-${name}.png`) });
    await page.keyboard.press('Escape');
    await expect.poll(() => scene(page)).toBe('rest rest');
    // From the keyboard: the thread may still be settling, and a hover would chase it.
    await page.getByRole('article', { name: 'Halvera One message' }).getByRole('button', { name: 'Open in spatial focus' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => scene(page)).toBe('spatial-focus engaged');
    await settled(page);
    await page.screenshot({ path: join(screens, `focus-${name}.png`) });
    expect(pageErrors(page)).toEqual([]);
  });
});
