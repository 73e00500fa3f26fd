// The conversation chart in real Chromium against the built client served as the host serves it,
// over the real IndexedDB: Control+I opens it over the conversation frame with its tiles, the facts
// come from the store's turn records and audit trail, Escape closes it and gives the focus back,
// and its actions rename and delete the conversation. Screenshots for review under
// build/screens/chart.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import type { AuditEvent } from '../../client/model/audit.ts';
import type { Turn } from '../../client/model/turn.ts';
import type { WorkspaceSnapshot } from '../../client/store/snapshot.ts';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { repoRoot } from '../support/paths.ts';
import { browserPerFile, rawGet, rawPut } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const screens = join(repoRoot, 'build', 'screens', 'chart');
beforeAll(() => void mkdirSync(screens, { recursive: true }));

const SAMPLE = 'ws-pocketparley';

function reply(id: string, sequence: number, fields: Partial<Turn>): Turn {
  return {
    id,
    workspaceId: SAMPLE,
    authorId: 'assistant',
    authorRole: 'assistant',
    parentTurnId: null,
    sequence,
    lifecycle: 'stored',
    generation: { status: 'complete', startedAt: new Date().toISOString() },
    createdAt: new Date().toISOString(),
    blocks: [{ id: `${id}-text-0`, type: 'text', text: 'Noted.' }],
    ...fields,
  };
}

/** Two replies in the store, one measured by the provider and one not, and two audit events. */
async function seedRecords(page: Page): Promise<void> {
  const served = { modelId: 'gemini_eu', servedModel: 'vertex/gemini-3.5-flash', provider: 'vertex', credentialSource: 'server-env' as const, receivedAt: new Date().toISOString() };
  await rawPut(page, 'outbox', reply('turn-assistant-seed-1', 101, { servedModel: served, usage: { inputTokens: 1840, outputTokens: 412, costUsd: 0.00158 } }));
  await rawPut(page, 'outbox', reply('turn-assistant-seed-2', 103, { servedModel: served }));
  const event = (id: string, action: string, minutesAgo: number): AuditEvent => ({
    id,
    workspaceId: SAMPLE,
    actorId: 'local-development-user',
    action,
    targetId: 'turn-assistant-seed-2',
    timestamp: new Date(Date.now() - minutesAgo * 60_000).toISOString(),
  });
  await rawPut(page, 'audit', event('audit-seed-1', 'assistant-turn-served', 30));
  await rawPut(page, 'audit', event('audit-seed-2', 'message-retried', 5));
}

async function open(options: { scheme?: 'light' | 'dark'; width?: number; height?: number; seed?: boolean } = {}): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize({ width: options.width ?? 1280, height: options.height ?? 800 });
  await page.emulateMedia({ colorScheme: options.scheme ?? 'light' });
  await page.goto(pages.server.origin + '/');
  await page.locator('.main-window').waitFor();
  if (options.seed !== false) {
    await seedRecords(page);
    await page.reload();
    await page.locator('.main-window').waitFor();
  }
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

const chart = (page: Page) => page.getByRole('dialog', { name: /^Conversation details / });
const tile = (page: Page, title: string) => chart(page).getByRole('group', { name: title, exact: true });

async function shoot(page: Page, name: string) {
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished.catch(() => undefined))));
  await page.waitForTimeout(800);
  await page.screenshot({ path: join(screens, `${name}.png`) });
}

const SPREAD = 'chat-spread';

/**
 * A stored board whose open conversation ran over two weeks, with pictures and a file among its
 * turns, so the activity has bars and the media tile a fan; read back by a reload.
 */
async function storeSpreadConversation(page: Page): Promise<void> {
  const now = Date.now();
  const texts = ['Slept badly again, woke at 3.', 'Noted. How long did it take to fall back asleep?', 'About an hour.', 'Any caffeine after noon?', 'One coffee at 4.', 'Try moving it before noon for a week.', 'Better this week.', 'Good. Keep the log going.'];
  const media = ['conversation-bedside.jpg', 'conversation-mood-map.svg', 'conversation-checkin.svg', 'conversation-medication.jpg', 'conversation-bp-trend.svg'];
  const at = (daysAgo: number) => new Date(now - daysAgo * 86_400_000).toISOString();
  const turn = (id: string, role: 'patient' | 'assistant', daysAgo: number, blocks: unknown[], sequence: number) => ({
    id,
    workspaceId: SPREAD,
    type: 'text',
    name: '',
    title: '',
    content: '',
    description: '',
    createdAt: at(daysAgo),
    turnId: id,
    authorRole: role,
    actorId: role === 'patient' ? 'local-development-user' : 'assistant',
    sequence,
    lifecycle: 'stored',
    blocks,
  });
  const items = [
    ...texts.map((text, i) => turn(`turn-s${i}`, i % 2 === 0 ? 'patient' : 'assistant', 13 - i * 1.7, [{ id: `turn-s${i}-text-0`, type: 'text', text }], i * 2)),
    ...media.map((file, i) => turn(`turn-m${i}`, 'patient', 12 - i * 2.5, [{ id: `turn-m${i}-media`, type: 'media', media: { id: `m${i}`, type: 'image', url: `/${file}`, name: file, detail: '', origin: 'local' } }], 40 + i)),
  ];
  await rawPut(page, 'snapshots', { items, workspaces: [{ id: SPREAD, name: 'Sleep log review', color: '#64748b', kind: 'conversation' }], activeWorkspaceId: SPREAD, groupingMode: 'status', version: 1 }, 'active-board');
  await page.reload();
  await page.getByRole('list', { name: 'Conversations' }).getByText('Sleep log review').click();
  await page.locator('.title-row__name', { hasText: 'Sleep log review' }).waitFor();
  await page.getByRole('textbox', { name: 'Say something…' }).click();
}

describe('the conversation chart', () => {
  it('Control+I opens it over the frame with its tiles from the stored records; Escape closes it and the focus goes back', async () => {
    const page = await open();
    const composer = page.getByRole('textbox', { name: 'Say something…' });
    await composer.click();
    await page.keyboard.press('Control+i');
    await chart(page).waitFor();
    await chart(page).evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const frame = await page.locator('.conversation-frame').boundingBox();
    const sheet = await chart(page).boundingBox();
    expect(sheet).toEqual(frame);
    expect(await chart(page).evaluate((el) => getComputedStyle(el).borderTopLeftRadius)).toBe('34px');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Done');

    const titles = await chart(page).getByRole('group').evaluateAll((groups) => groups.map((group) => group.getAttribute('aria-label')));
    expect(titles).toEqual(['Activity', 'Reported usage cost and model estimates', 'Model', 'Token usage', 'Media', 'Where this is stored', 'Records', 'What has been sent, and to whom', 'Actions']);
    await expect.poll(() => tile(page, 'Reported usage cost and model estimates').textContent()).toContain('$0.0016provider reported · measured on 1 of 2 replies');
    expect(await tile(page, 'Token usage').textContent()).toContain('1,840 in · 412 out');
    expect(await tile(page, 'Records').textContent()).toMatch(/^Records2a message was retriedtoday at \d\d:\d\d$/);
    expect(await tile(page, 'What has been sent, and to whom').textContent()).toContain("Recorded AI connections2 callsvertex/gemini-3.5-flashvia vertex · on this deployment's key.");
    expect(await tile(page, 'Where this is stored').textContent()).toBe('StoreIndexedDB, on this devicepocketparley-clinical-development · ws-pocketparley');
    await shoot(page, 'sample-wide-light');

    await page.keyboard.press('Escape');
    await chart(page).waitFor({ state: 'detached' });
    expect(await composer.evaluate((field) => field === document.activeElement)).toBe(true);
    expect(await page.locator('.main-window').getAttribute('data-sheet')).toBe('none');
    expect(page.errors).toEqual([]);
  });

  it.each([
    ['spread-wide-dark', 'dark', 1280, 800, true],
    ['spread-narrow-light', 'light', 900, 760, true],
    // The compact window has no conversation list to switch with: the sample, with its records.
    ['sample-compact-dark', 'dark', 600, 700, false],
  ] as const)('draws %s', async (name, scheme, width, height, spread) => {
    const page = await open({ scheme, width, height, seed: !spread });
    if (spread) await storeSpreadConversation(page);
    await page.keyboard.press('Control+i');
    await tile(page, 'Media').waitFor();
    await shoot(page, name);
    await tile(page, 'Media').getByRole('button').click();
    await chart(page).getByRole('region', { name: /^Media / }).waitFor();
    await shoot(page, `${name}-media`);
    await page.keyboard.press('Escape');
    await chart(page).getByRole('region', { name: /^Media / }).waitFor({ state: 'detached' });
    expect(await chart(page).isVisible()).toBe(true);
    expect(page.errors).toEqual([]);
  });

  it('on Library, Control+I charts the open board: its composition follows GROUP, and the Library home offers no DELETE', async () => {
    const page = await open({ seed: false });
    await page.getByRole('button', { name: 'Switch view' }).click();
    await page.getByRole('menuitemradio', { name: 'Library' }).click();
    await expect.poll(() => page.locator('.main-window').getAttribute('data-tab')).toBe('library');
    await page.waitForTimeout(400);
    await page.keyboard.press('Control+i');
    const boardChart = page.getByRole('dialog', { name: 'Board details Library' });
    await boardChart.waitFor();
    const titles = await boardChart.getByRole('group').evaluateAll((groups) => groups.map((group) => group.getAttribute('aria-label')));
    expect(titles.filter((title) => !['Tags on this board', 'Media'].includes(title!))).toEqual(['Activity', 'Composition', 'Where this is stored', 'Records', 'Actions']);
    const actions = boardChart.getByRole('group', { name: 'Actions', exact: true });
    expect(await actions.getByRole('button').allTextContents()).toEqual(['GROUP · STATUS', 'VIEWER · PEMBY', 'RENAME']);
    expect(await boardChart.getByRole('group', { name: 'Composition' }).textContent()).toMatch(/^BY STATUS/);
    await shoot(page, 'library-home-light');
    await actions.getByRole('button', { name: 'GROUP · STATUS' }).click();
    await actions.getByRole('button', { name: 'GROUP · TYPE' }).waitFor();
    expect(await boardChart.getByRole('group', { name: 'Composition' }).textContent()).toMatch(/^BY TYPE/);
    expect(await boardChart.getByRole('group', { name: 'Records' }).textContent()).toContain('actions on this board land here');
    await page.keyboard.press('Escape');
    await boardChart.waitFor({ state: 'detached' });
    expect(page.errors).toEqual([]);
  });

  it('says so when the records cannot be read, and draws no tiles', async () => {
    const page = await open({ seed: false });
    // A fake, for a fault the page cannot be made to meet otherwise: from here on every opening
    // of the database fails, as when the web view's storage is taken away under a running page.
    await page.evaluate(() => {
      indexedDB.open = () => {
        throw new Error('IndexedDB unavailable');
      };
    });
    await page.keyboard.press('Control+i');
    await chart(page).getByRole('alert').waitFor();
    expect(await chart(page).getByRole('alert').textContent()).toBe('Some details could not be readUsage or audit records are unavailable, so this screen will not infer that nothing happened.');
    expect(await chart(page).getByRole('group').count()).toBe(0);
  });

  it('RENAME commits on Enter and keeps the old name on Escape; the new name is saved with the board', async () => {
    const page = await open({ seed: false });
    await page.keyboard.press('Control+i');
    const rename = tile(page, 'Actions').getByRole('button', { name: 'RENAME' });
    await rename.click();
    const field = tile(page, 'Actions').getByRole('textbox', { name: 'Conversation name' });
    await page.keyboard.type('Ignored name');
    await page.keyboard.press('Escape');
    await field.waitFor({ state: 'detached' });
    expect(await chart(page).isVisible()).toBe(true);
    expect(await rename.evaluate((button) => button === document.activeElement)).toBe(true);

    await rename.click();
    await page.keyboard.type('  Knee follow-up  ');
    await page.keyboard.press('Enter');
    await expect.poll(() => chart(page).getByRole('heading').textContent()).toBe('Knee follow-up');
    await expect
      .poll(async () => ((await rawGet(page, 'snapshots', 'active-board')) as WorkspaceSnapshot | undefined)?.workspaces.find((w) => w.id === SAMPLE)?.name, { timeout: 5000 })
      .toBe('Knee follow-up');
    expect(page.errors).toEqual([]);
  });

  it('keeps Control+F from opening a search under it; TEMPLATE closes it and writes the offer into the conversation', async () => {
    const page = await open({ seed: false });
    await page.keyboard.press('Control+i');
    const actions = tile(page, 'Actions');
    await actions.waitFor();
    await page.keyboard.press('Control+f');
    await page.waitForTimeout(300);
    expect(await page.getByRole('textbox', { name: 'Search this chat…' }).count()).toBe(0);
    expect(await chart(page).isVisible()).toBe(true);
    expect(await actions.getByRole('button').allTextContents()).toEqual(['EXPORT', 'TEMPLATE', 'RENAME', 'DELETE']);
    await actions.getByRole('button', { name: 'TEMPLATE' }).click();
    await chart(page).waitFor({ state: 'detached' });
    await page.getByRole('group', { name: 'Make "Sleep check-in" into a template' }).waitFor();
    expect(page.errors).toEqual([]);
  });

  it('DELETE arms into CONFIRM DELETE and a second press deletes the conversation and closes the chart', async () => {
    const page = await open({ seed: false, scheme: 'dark' });
    await page.getByRole('button', { name: 'New conversation' }).first().click();
    await expect.poll(() => page.getByRole('list', { name: 'Conversations' }).getByRole('listitem').count()).toBeGreaterThan(2);
    const before = await page.getByRole('list', { name: 'Conversations' }).getByRole('listitem').count();
    await page.waitForTimeout(700);
    await page.keyboard.press('Control+i');
    await chart(page).waitFor();
    const name = await chart(page).getByRole('heading').textContent();
    expect(name).toMatch(/^Conversation \d+$/);
    await shoot(page, 'new-conversation-dark');
    const remove = tile(page, 'Actions').getByRole('button', { name: 'DELETE' });
    await remove.click();
    const confirm = tile(page, 'Actions').getByRole('button', { name: 'CONFIRM DELETE' });
    await confirm.waitFor();
    await confirm.click();
    await chart(page).waitFor({ state: 'detached' });
    await expect.poll(() => page.getByRole('list', { name: 'Conversations' }).getByRole('listitem').count()).toBe(before - 1);
    expect(page.errors).toEqual([]);
  });
});
