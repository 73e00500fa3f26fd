// Files taken in through the composer's attach menu in real Chromium: a real file chooser, the
// page's own FileReader and image decoder, the menu's phases as the scene reports them, failures
// with "Choose again", and a removed attachment brought back with "Undo". Screenshots of the
// menu's phases, both schemes, go to build/screens.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { FileChooser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { solidPng } from '../support/png.ts';
import { pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const screens = join(repoRoot, 'build', 'screens');
const conversation = {
  id: 'chat-intake',
  name: 'Intake check',
  color: '#3b82f6',
  kind: 'conversation',
  participants: [{ id: 'p-ines', workspaceId: 'chat-intake', canonicalName: 'Ines Marlow', role: 'patient' }],
};

let pages: ConversationPages;
beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

async function openIntake(scheme: 'light' | 'dark' = 'light'): Promise<Page> {
  const page = await pages.open({ conversationId: 'chat-intake', workspaces: [conversation], inset: 229 }, { width: 1280, height: 800 }, scheme);
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

const menu = (page: Page) => page.getByRole('group', { name: 'Attachment sources' });
const png = { name: 'wound-photo.png', mimeType: 'image/png', buffer: solidPng(120, 80, [190, 90, 70]) };
const broken = { name: 'broken-scan.png', mimeType: 'image/png', buffer: Buffer.from('this is not a picture') };

/** Records, at every change, the scene, the menu's phase and status line, and the send button. */
async function watchScene(page: Page) {
  await page.evaluate(() => {
    const seen: string[] = [];
    const record = () => {
      const root = document.querySelector('[data-conversation-scene-owner]');
      const menuPhase = document.querySelector('[aria-label="Attachment sources"]')?.getAttribute('data-phase') ?? '-';
      const status = document.querySelector('.attach-status')?.textContent ?? '';
      const send = document.querySelector<HTMLButtonElement>('button[aria-label="Send message"]')?.disabled ? 'send-off' : 'send-on';
      const line = `${root?.getAttribute('data-conversation-scene-owner')}/${root?.getAttribute('data-conversation-scene-phase')} menu:${menuPhase} ${send} ${status}`.trim();
      if (seen.at(-1) !== line) seen.push(line);
    };
    record();
    new MutationObserver(record).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    (window as unknown as { seen: string[] }).seen = seen;
  });
  return () => page.evaluate(() => (window as unknown as { seen: string[] }).seen);
}

async function pick(page: Page, tile: 'Photo or scan' | 'Document', files: Parameters<FileChooser['setFiles']>[0]) {
  const chooser = page.waitForEvent('filechooser');
  await menu(page).getByRole('button', { name: tile }).click();
  await (await chooser).setFiles(files);
}

describe('the attach menu', () => {
  it('reads a picked photo into the draft, reporting entering, engaged and reading, then gives the composer the focus', async () => {
    const page = await openIntake();
    const seen = await watchScene(page);
    await page.getByRole('button', { name: 'Attach' }).click();
    await expect.poll(() => menu(page).getAttribute('data-phase')).toBe('engaged');
    await pick(page, 'Photo or scan', png);

    await page.getByRole('listitem').filter({ hasText: 'Attached: wound-photo.png' }).waitFor();
    expect(await menu(page).count()).toBe(0);
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Say something…');
    expect(await page.getByRole('button', { name: 'Send message' }).isEnabled()).toBe(true);
    const lines = await seen();
    expect(lines).toContain('attachment-source/entering menu:entering send-off');
    expect(lines).toContain('attachment-source/engaged menu:engaged send-off');
    // While the file is read the import owns the scene, the menu reports committing, and Send waits.
    expect(lines).toContain('media-import/committing menu:committing send-off Reading wound-photo.png…');
    expect(lines.at(-1)).toBe('rest/rest menu:- send-on');
    expect(pageErrors(page)).toEqual([]);
  });

  it('is engaged from its first frame when the platform asks for reduced motion', async () => {
    const page = await openIntake();
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const seen = await watchScene(page);
    await page.getByRole('button', { name: 'Attach' }).click();
    await expect.poll(() => menu(page).getAttribute('data-phase')).toBe('engaged');
    expect((await seen()).filter((line) => line.includes('entering'))).toEqual([]);
  });

  it('fails a picture that cannot be decoded with its message and "Choose again", which asks for a photo again', async () => {
    const page = await openIntake();
    await page.getByRole('button', { name: 'Attach' }).click();
    await pick(page, 'Photo or scan', broken);

    await menu(page).getByRole('alert').filter({ hasText: 'The image dimensions could not be decoded.' }).waitFor();
    expect(await menu(page).getAttribute('data-phase')).toBe('failed');
    expect(await page.locator('section[data-conversation-scene-owner]').getAttribute('data-conversation-scene-phase')).toBe('failed');
    const row = page.locator('[data-intake-object]');
    expect(await row.textContent()).toContain('The image dimensions could not be decoded.');
    await expect.poll(() => page.evaluate(() => document.activeElement?.hasAttribute('data-intake-object'))).toBe(true);
    expect(await page.getByRole('button', { name: 'Send message' }).isDisabled()).toBe(true);

    // Retry runs the same read and fails the same way; the row stays with its message.
    await row.getByRole('button', { name: 'Retry' }).click();
    await expect.poll(() => row.getAttribute('data-phase')).toBe('failed');
    expect(await row.textContent()).toContain('The image dimensions could not be decoded.');

    const chooser = page.waitForEvent('filechooser');
    await menu(page).getByRole('button', { name: 'Choose again' }).click();
    const again = await chooser;
    expect(await again.element().getAttribute('accept')).toBe('image/*');
    await again.setFiles(png);
    await page.getByRole('listitem').filter({ hasText: 'Attached: wound-photo.png' }).waitFor();
    expect(await menu(page).count()).toBe(0);

    await row.getByRole('button', { name: 'Remove' }).click();
    expect(await page.locator('[data-intake-object]').count()).toBe(0);
  });

  it('puts a removed attachment back at its place with "Undo" and focuses it', async () => {
    const page = await openIntake();
    await page.getByRole('button', { name: 'Attach' }).click();
    await pick(page, 'Document', [
      { name: 'referral.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') },
      { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('notes') },
    ]);
    const attached = page.locator('[data-draft-attachment]');
    await expect.poll(() => attached.allTextContents()).toEqual(['Attached: referral.pdf', 'Attached: notes.txt']);

    await page.getByRole('button', { name: 'Remove referral.pdf' }).click();
    await expect.poll(() => attached.allTextContents()).toEqual(['Attached: notes.txt']);
    const notice = page.getByRole('status').filter({ hasText: 'referral.pdf moved to recovery' });
    await notice.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(() => attached.allTextContents()).toEqual(['Attached: referral.pdf', 'Attached: notes.txt']);
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-draft-attachment'))).toMatch(/^conversation-intake:chat-intake:\d+$/);
    expect(await notice.count()).toBe(0);
  });

  it.each(['light', 'dark'] as const)('draws its phases in the %s scheme', async (scheme) => {
    const page = await openIntake(scheme);
    await page.getByRole('button', { name: 'Attach' }).click();
    await expect.poll(() => menu(page).getAttribute('data-phase')).toBe('engaged');
    await page.screenshot({ path: join(screens, `attach-menu-engaged-${scheme}.png`), animations: 'disabled' });
    await pick(page, 'Photo or scan', broken);
    await menu(page).getByRole('button', { name: 'Choose again' }).waitFor();
    await page.screenshot({ path: join(screens, `attach-menu-failed-${scheme}.png`), animations: 'disabled' });
    const chooser = page.waitForEvent('filechooser');
    await menu(page).getByRole('button', { name: 'Choose again' }).click();
    await (await chooser).setFiles(png);
    await page.locator('[data-draft-attachment]').waitFor();
    await page.screenshot({ path: join(screens, `attach-draft-${scheme}.png`), animations: 'disabled' });
  });
});

describe('files dropped on the conversation', () => {
  // Chromium cannot be handed a drag from outside the browser, so the page's own drag events carry
  // a DataTransfer holding real File objects, as the ones a file manager's drag brings.
  async function drag(page: Page, kind: 'dragenter' | 'dragleave' | 'drop', files: { name: string; type: string; size?: number }[]) {
    const transfer = await page.evaluateHandle((list) => {
      const data = new DataTransfer();
      for (const file of list) data.items.add(new File([new Uint8Array(file.size ?? 8)], file.name, { type: file.type }));
      return data;
    }, files);
    await page.dispatchEvent('section[data-conversation-scene-owner]', kind, { dataTransfer: transfer });
    if (kind === 'dragenter') await page.dispatchEvent('section[data-conversation-scene-owner]', 'dragover', { dataTransfer: transfer });
  }
  const rows = (page: Page) => page.locator('[data-intake-object]');

  it('stands the first object ready while an image is held over it, and puts it back on leaving', async () => {
    const page = await openIntake();
    await drag(page, 'dragenter', [{ name: 'scan.png', type: 'image/png' }]);
    await expect.poll(() => rows(page).allTextContents()).toEqual(['Release to inspect imageReady at the import stage']);
    expect(await page.locator('section[data-drop-intent="true"]').count()).toBe(1);
    await drag(page, 'dragleave', []);
    await expect.poll(() => rows(page).count()).toBe(0);
    expect(await page.locator('section[data-drop-intent]').count()).toBe(0);
  });

  it('imports four of six dropped files and names the rest in a failed placeholder', async () => {
    const page = await openIntake();
    const files = ['a.md', 'b.csv', 'c.txt', 'd.json', 'e.md', 'f.md'].map((name) => ({ name, type: 'text/plain' }));
    await drag(page, 'dragenter', files);
    await expect.poll(() => rows(page).first().textContent()).toContain('Release to inspect file');
    await drag(page, 'drop', files);
    await expect.poll(() => page.locator('[data-draft-attachment]').allTextContents()).toEqual(['Attached: a.md', 'Attached: b.csv', 'Attached: c.txt', 'Attached: d.json']);
    expect(await rows(page).allTextContents()).toEqual([expect.stringContaining('2 more objects')]);
    expect(await rows(page).textContent()).toContain('Import up to four objects at once, then add the remaining files.');
  });

  it('a drag entering closes the media browser and stands the first object ready', async () => {
    const page = await openIntake();
    await page.getByRole('button', { name: 'Attach' }).click();
    await page.getByRole('button', { name: 'From this chat' }).click();
    await expect.poll(() => page.locator('section').getAttribute('data-conversation-scene-owner')).toBe('library');
    await drag(page, 'dragenter', [{ name: 'scan.png', type: 'image/png' }]);
    await expect.poll(() => page.getByRole('listbox', { name: 'Media browser' }).count()).toBe(0);
    await expect.poll(() => rows(page).allTextContents()).toEqual(['Release to inspect imageReady at the import stage']);
  });

  it('refuses a drag while the persona chooser holds the scene', async () => {
    const page = await openIntake();
    await page.getByRole('button', { name: /^Persona: / }).click();
    await expect.poll(() => page.locator('section').getAttribute('data-conversation-scene-owner')).toBe('model-selection');
    await drag(page, 'dragenter', [{ name: 'scan.png', type: 'image/png' }]);
    await drag(page, 'drop', [{ name: 'scan.png', type: 'image/png' }]);
    expect(await rows(page).count()).toBe(0);
    expect(await page.locator('[data-draft-attachment]').count()).toBe(0);
  });
});
