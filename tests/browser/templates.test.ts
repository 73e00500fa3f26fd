// "Make into template" in real Chromium against the built client served as the host serves it,
// with the page's real on-device database: the deck's action writes the offer into the thread,
// answering its question set stores a skill (read back from the database), "Not now" stores
// nothing, and after a restart the offer can still be answered but saves no skill. Screenshots
// for review land under build/screens/templates.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { repoRoot } from '../support/paths.ts';
import { browserPerFile, DATABASE } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const screens = join(repoRoot, 'build', 'screens', 'templates');
beforeAll(() => void mkdirSync(screens, { recursive: true }));

const OFFER_TITLE = 'Make "Sleep check-in" into a template';
const REPLAY = 'Should "Replay the same steps every time" stay fixed, or be asked again each time this runs?';
const CONFIRM = 'Should "Confirm before each step runs" stay fixed, or be asked again each time this runs?';

async function open(): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(pages.server.origin + '/');
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

/** Every record of one object store, read the way database tools would, without upgrading it. */
function rawAll(page: Page, store: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    ([name, store]) =>
      new Promise<Record<string, unknown>[]>((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const request = db.transaction(store, 'readonly').objectStore(store).getAll();
          request.onsuccess = () => {
            db.close();
            resolve(request.result as Record<string, unknown>[]);
          };
          request.onerror = () => reject(request.error);
        };
      }),
    [DATABASE, store] as const,
  );
}

async function makeIntoTemplateFromDeck(page: Page, screenshot?: string) {
  await page.getByRole('button', { name: 'Browse all conversations full screen' }).click();
  const actions = page.getByRole('group', { name: 'Actions for this conversation' });
  expect(await actions.getByRole('button').evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label')))).toEqual([
    'Export chat',
    'Make into template',
    'Delete chat',
  ]);
  const action = actions.getByRole('button', { name: 'Make into template' });
  expect(await action.getAttribute('title')).toBe('Turn what happened here into a skill you can run again');
  if (screenshot) {
    // Reached from the keyboard, the action shows its focus ring.
    await actions.getByRole('button', { name: 'Export chat' }).focus();
    await page.keyboard.press('Tab');
    expect(await action.evaluate((button) => button.matches(':focus-visible') && getComputedStyle(button).boxShadow)).toMatch(/ inset$/);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(screens, screenshot.replace(/\.png$/, '-focus.png')) });
    await action.hover();
    await page.waitForTimeout(700);
    await page.screenshot({ path: join(screens, screenshot) });
  }
  await action.click();
  await expect.poll(() => page.locator('.main-window').getAttribute('data-deck')).toBe('closed');
  const card = page.getByRole('group', { name: OFFER_TITLE });
  await card.waitFor();
  return card;
}

describe('Make into template', () => {
  it('the deck action writes the offer into the thread; answering it stores the skill in the database', async () => {
    const page = await open();
    const card = await makeIntoTemplateFromDeck(page, 'deck-actions.png');
    expect(await page.getByRole('article', { name: 'Halvera One message' }).last().textContent()).toContain(
      `Let's turn "Sleep check-in" into something you can run again.`,
    );
    await card.getByText('1/2').waitFor();
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(screens, 'offer.png') });

    const replay = card.getByRole('group', { name: REPLAY });
    expect(await replay.getByRole('button', { name: /^Keep it fixed/ }).textContent()).toContain('Use "Yes" every time');
    await replay.getByRole('button', { name: /^Keep it fixed/ }).click();
    await card.getByText('2/2').waitFor();
    await card.getByRole('group', { name: CONFIRM }).getByRole('button', { name: 'Ask each time' }).click();

    await expect.poll(async () => (await rawAll(page, 'skills')).length).toBe(1);
    const [skill] = await rawAll(page, 'skills');
    expect(skill).toMatchObject({
      id: expect.stringMatching(/^skill-[0-9a-z]+$/),
      name: 'Sleep check-in',
      sourceWorkspaceId: 'ws-pocketparley',
      version: 1,
      parameters: [
        { label: 'Replay the same steps every time', kind: 'single', fixedValue: 'Yes' },
        { label: 'Confirm before each step runs', kind: 'single' },
      ],
    });
    expect((skill!.parameters as Record<string, unknown>[])[1]).not.toHaveProperty('fixedValue');
    expect((skill!.steps as string[]).length).toBeGreaterThan(0);
    await page.getByRole('group', { name: `Answered: ${OFFER_TITLE}` }).first().waitFor();
    await page.screenshot({ path: join(screens, 'answered.png') });
    expect(page.errors).toEqual([]);
  });

  it('"Not now" puts the offer down and stores nothing', async () => {
    const page = await open();
    await page.emulateMedia({ colorScheme: 'dark' });
    const card = await makeIntoTemplateFromDeck(page, 'deck-actions-dark.png');
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(screens, 'offer-dark.png') });
    await card.getByRole('button', { name: 'Put this question down' }).click();
    await page.getByRole('group', { name: `Put down: ${OFFER_TITLE}` }).first().waitFor();
    expect(await rawAll(page, 'skills')).toEqual([]);
  });

  it('after a restart the offer is still there; answering it records the answer but stores no skill', async () => {
    const page = await open();
    await makeIntoTemplateFromDeck(page);
    // The board's save lands the offer in the snapshot a moment later.
    await expect
      .poll(async () => {
        const [snapshot] = await rawAll(page, 'snapshots');
        return ((snapshot?.items ?? []) as { content?: string }[]).some((item) => item.content?.startsWith(`Let's turn "Sleep check-in"`));
      })
      .toBe(true);
    await page.reload();
    const card = page.getByRole('group', { name: OFFER_TITLE });
    await card.waitFor();
    await card.getByRole('group', { name: REPLAY }).getByRole('button', { name: /^Keep it fixed/ }).click();
    await card.getByRole('group', { name: CONFIRM }).getByRole('button', { name: /^Keep it fixed/ }).click();
    await page.getByRole('group', { name: `Answered: ${OFFER_TITLE}` }).first().waitFor();
    await expect
      .poll(async () => (await rawAll(page, 'outbox')).some((turn) => (turn.blocks as { type: string }[]).some((block) => block.type === 'inquiry-answer')))
      .toBe(true);
    expect(await rawAll(page, 'skills')).toEqual([]);
  });
});
