// The persona carousel in real Chromium with real wheel, pointer and key input: the wheel scrubs and
// settles on a slot, a drag past 10 px scrubs and a quick one flings, a tap centres a side card or
// uses the centred one, and the chooser's phases reach the scene owner in their order.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const SLOT = 176;
const conversation = { id: 'chat-personas', name: 'Persona check', color: '#7d6fc3', kind: 'conversation', participants: [] };

let pages: ConversationPages;
beforeAll(async () => {
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

const personaButton = (page: Page) => page.getByRole('button', { name: /^Persona: / });
const chooser = (page: Page) => page.getByRole('listbox', { name: 'Choose persona' });

async function openChooser(page: Page): Promise<string[]> {
  await personaButton(page).click();
  await chooser(page).waitFor();
  // Browsing starts once the entrance has played.
  await expect.poll(() => page.locator('section[data-conversation-scene-phase]').getAttribute('data-conversation-scene-phase')).toBe('engaged');
  return chooser(page).getByRole('option').evaluateAll((options) => options.map((option) => option.getAttribute('aria-label') ?? ''));
}

/** The slot the chooser announces as the one in front: its position among the options. */
const centred = (page: Page) =>
  chooser(page).evaluate((box) => [...box.querySelectorAll('[role="option"]')].findIndex((option) => option.id === box.getAttribute('aria-activedescendant')));

/** Where the strip stands, in pixels from the first slot's centre. */
const stripOffset = (page: Page) =>
  page.locator('.persona-chooser__track').evaluate((track) => -new DOMMatrix(getComputedStyle(track).transform).m41 - 176 / 2);

/** Records every owner and phase the scene passes through from now on. */
async function watchScenePhases(page: Page): Promise<void> {
  await page.evaluate(() => {
    const section = document.querySelector('section[data-conversation-scene-phase]')!;
    const seen: string[] = [];
    new MutationObserver(() => seen.push(`${section.getAttribute('data-conversation-scene-owner')}:${section.getAttribute('data-conversation-scene-phase')}`)).observe(section, {
      attributes: true,
      attributeFilter: ['data-conversation-scene-phase'],
    });
    (window as unknown as { scenePhases: string[] }).scenePhases = seen;
  });
}

const scenePhases = (page: Page) => page.evaluate(() => (window as unknown as { scenePhases: string[] }).scenePhases);

/** The persona button's label once the option with this label is in use. */
function buttonLabelOf(option: string): string {
  const [name, rest] = option.split(': ');
  return `Persona: ${name}, using ${rest!.split(', using ')[1]}`;
}

async function centre(page: Page) {
  const box = (await chooser(page).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function open(): Promise<{ page: Page; labels: string[]; start: number }> {
  const page = await pages.open({ conversationId: 'chat-personas', workspaces: [conversation], inset: 229 });
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  const labels = await openChooser(page);
  expect(labels.length).toBeGreaterThanOrEqual(4);
  for (const label of labels) expect(label).toMatch(/^[^:]+: .+, using .+$/);
  return { page, labels, start: await centred(page) };
}

describe('the persona carousel', () => {
  it('scrubs by 0.46 of the wheel and settles on the nearest slot after the wheel stops', async () => {
    const { page, start } = await open();
    expect(await stripOffset(page)).toBeCloseTo(start * SLOT, 0);
    const point = await centre(page);
    await page.mouse.move(point.x, point.y);
    await page.evaluate(() =>
      window.addEventListener('wheel', (event) => ((window as unknown as { wheelKept: boolean }).wheelKept = event.defaultPrevented)),
    );
    // 400 px of wheel is 184 px of strip: just past one slot, which it then settles on.
    await page.mouse.wheel(0, 400);
    await expect.poll(() => stripOffset(page)).toBeCloseTo(start * SLOT + SLOT, 0);
    expect(await centred(page)).toBe(start + 1);
    // 150 px of wheel is less than half a slot: the strip comes back.
    await page.mouse.wheel(0, -150);
    await expect.poll(() => stripOffset(page), { timeout: 3000 }).toBeCloseTo(start * SLOT + SLOT, 0);
    // A horizontal wheel moves it as well.
    await page.mouse.wheel(-420, 0);
    await expect.poll(() => centred(page)).toBe(start);
    // The wheel belongs to the carousel: the page behind it does not scroll.
    expect(await page.evaluate(() => (window as unknown as { wheelKept: boolean }).wheelKept)).toBe(true);
    expect(pageErrors(page)).toEqual([]);
  });

  it('a slow drag scrubs and settles where it was let go, a quick one flings further than it was dragged', async () => {
    const { page, start } = await open();
    const from = await centre(page);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x - 40, from.y, { steps: 4 });
    await page.mouse.move(from.x - 70, from.y, { steps: 3 });
    // The strip follows the pointer once it is past the threshold.
    expect(await stripOffset(page)).toBeCloseTo(start * SLOT + 70, 0);
    // Held still: there is no velocity left at release, and 70 px is less than half a slot.
    await page.waitForTimeout(200);
    await page.mouse.up();
    await expect.poll(() => stripOffset(page)).toBeCloseTo(start * SLOT, 0);
    expect(await chooser(page).count()).toBe(1);

    const back = start > 0 ? -1 : 1;
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x - back * 30, from.y, { steps: 2 });
    await page.mouse.move(from.x - back * 60, from.y, { steps: 2 });
    await page.mouse.up();
    // 60 px alone would settle back; its velocity carries it on to another slot.
    await expect.poll(() => centred(page)).not.toBe(start);
    const landed = await centred(page);
    expect(Math.sign(landed - start)).toBe(back);
    await expect.poll(() => stripOffset(page)).toBeCloseTo(landed * SLOT, 0);
    expect(pageErrors(page)).toEqual([]);
  });

  it('steps with the buttons and the keys; a tap outside the cards uses the persona in front, a tap on a card uses that card', async () => {
    const { page, labels } = await open();
    await page.keyboard.press('Home');
    await expect.poll(() => centred(page)).toBe(0);
    expect(await page.getByRole('button', { name: 'Previous persona' }).isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Next persona' }).click();
    await expect.poll(() => centred(page)).toBe(1);
    await page.keyboard.press('End');
    await expect.poll(() => centred(page)).toBe(labels.length - 1);
    expect(await page.getByRole('button', { name: 'Next persona' }).isDisabled()).toBe(true);
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => centred(page)).toBe(labels.length - 2);
    await expect.poll(() => stripOffset(page)).toBeCloseTo((labels.length - 2) * SLOT, 0);

    // A press on the hint that moves less than 10 px is a tap: it uses the persona in front.
    const hint = page.getByText('Tap anywhere to use this persona');
    expect(await chooser(page).getAttribute('aria-describedby')).toBe(await hint.getAttribute('id'));
    await watchScenePhases(page);
    const box = (await hint.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 8, box.y + box.height / 2, { steps: 2 });
    await page.mouse.up();
    await chooser(page).waitFor({ state: 'detached' });
    expect(await personaButton(page).getAttribute('aria-label')).toBe(buttonLabelOf(labels[labels.length - 2]!));
    expect(await scenePhases(page)).toEqual(['model-selection:committing', 'model-selection:exiting', 'rest:rest']);
    expect(await page.getByRole('textbox', { name: 'Say something…' }).evaluate((field) => field === document.activeElement)).toBe(true);

    // Open again on that persona: the card beside it is used at once.
    await openChooser(page);
    expect(await centred(page)).toBe(labels.length - 2);
    await chooser(page).getByRole('option').nth(labels.length - 1).click();
    await chooser(page).waitFor({ state: 'detached' });
    expect(await personaButton(page).getAttribute('aria-label')).toBe(buttonLabelOf(labels[labels.length - 1]!));
    expect(pageErrors(page)).toEqual([]);
  });

  it('opens through entering to engaged, and Escape leaves through exiting back to the persona button', async () => {
    const page = await pages.open({ conversationId: 'chat-personas', workspaces: [conversation], inset: 229 });
    await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
    await watchScenePhases(page);
    const before = await personaButton(page).getAttribute('aria-label');
    await openChooser(page);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Escape');
    await chooser(page).waitFor({ state: 'detached' });
    expect(await scenePhases(page)).toEqual([
      'model-selection:entering',
      'model-selection:engaged',
      'model-selection:exiting',
      'rest:rest',
    ]);
    expect(await personaButton(page).getAttribute('aria-label')).toBe(before);
    expect(await personaButton(page).evaluate((button) => button === document.activeElement)).toBe(true);
  });

  it('with reduced motion lands on each slot at once, and still passes through its phases', async () => {
    const page = await pages.open({ conversationId: 'chat-personas', workspaces: [conversation], inset: 229 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
    await personaButton(page).click();
    await chooser(page).waitFor();
    const start = await centred(page);
    await page.keyboard.press('ArrowRight');
    // No spring: the very next look finds the strip on the slot.
    expect(await stripOffset(page)).toBeCloseTo((start + 1) * SLOT, 0);
    const point = await centre(page);
    await page.mouse.move(point.x, point.y);
    await page.mouse.wheel(0, 400);
    await expect.poll(() => stripOffset(page), { timeout: 1000 }).toBeCloseTo((start + 2) * SLOT, 0);
    await watchScenePhases(page);
    await page.keyboard.press('Enter');
    await chooser(page).waitFor({ state: 'detached' });
    expect(await personaButton(page).getAttribute('aria-label')).toMatch(/^Persona: /);
    expect(await scenePhases(page)).toEqual(['model-selection:committing', 'model-selection:exiting', 'rest:rest']);
    expect(pageErrors(page)).toEqual([]);
  });
});
