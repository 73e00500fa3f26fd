// The conversation surface in real Chromium with real keys and pointer presses: the composer, the
// mention picker, find-in-chat, streaming replies and their Markdown, and answering an inquiry.
// Replies come from the real reply controller through a chat endpoint the suite scripts.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { modelCatalogue } from '../../client/connections/catalogue.ts';
import { delta, done, pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

const conversation = {
  id: 'chat-suite',
  name: 'Suite check-in',
  color: '#3b82f6',
  kind: 'conversation',
  participants: [
    { id: 'p-mara', workspaceId: 'chat-suite', canonicalName: 'Mara Lindqvist', nickname: 'Mara', role: 'patient' },
    { id: 'p-vexom', workspaceId: 'chat-suite', canonicalName: 'Dr. Vexom', role: 'clinician' },
  ],
};

let pages: ConversationPages;
beforeAll(async () => {
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

async function openSuite(options: Record<string, unknown> = {}): Promise<Page> {
  const page = await pages.open({ conversationId: 'chat-suite', workspaces: [conversation], inset: 229, ...options });
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

const composer = (page: Page) => page.getByRole('textbox', { name: 'Say something…' });
const mine = (page: Page) => page.getByRole('article', { name: 'Your message' });
const replies = (page: Page) => page.getByRole('article', { name: 'Halvera One message' });

describe('the composer', () => {
  it('breaks the line on Shift+Enter, sends on Enter, takes the focus back and stops on Escape', async () => {
    const page = await openSuite();
    await composer(page).click();
    await page.keyboard.type('First line');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('second line');
    expect(await composer(page).inputValue()).toBe('First line\nsecond line');

    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    const reply = await request;
    expect(reply.body.messages.at(-1)?.content).toContain('second line');
    await expect.poll(() => composer(page).inputValue()).toBe('');
    expect(await composer(page).evaluate((field) => field === document.activeElement)).toBe(true);
    await expect.poll(() => mine(page).last().textContent()).toContain('First line');
    await page.getByRole('img', { name: 'Waiting for the reply' }).waitFor();
    expect(await page.getByRole('button', { name: 'Stop current send' }).getAttribute('title')).toBe('Stop');

    reply.write(delta('Half of an '));
    await expect.poll(() => replies(page).last().textContent()).toContain('Half of');
    await page.keyboard.press('Escape');
    await page.getByRole('group', { name: 'Reply stopped' }).waitFor();
    expect(await replies(page).last().textContent()).toContain('Half of');
    await page.getByRole('button', { name: 'Send message' }).waitFor();
    expect(pageErrors(page)).toEqual([]);
  });

  it('does not send while an input method is composing', async () => {
    const page = await openSuite();
    await composer(page).click();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'にほん', selectionStart: 3, selectionEnd: 3 });
    await page.keyboard.press('Enter');
    await cdp.send('Input.insertText', { text: '日本' });
    expect(await mine(page).count()).toBe(0);
    expect(await composer(page).inputValue()).toContain('日本');
  });

  it('streams a reply into its own row only, and the finished Markdown keeps its nodes', async () => {
    const page = await openSuite();
    const request = pages.nextReply();
    await composer(page).fill('Summarise the readings');
    await page.keyboard.press('Enter');
    const reply = await request;
    await mine(page).last().waitFor();
    // The board save settles the message's lifecycle first; that is the message's own change.
    await expect.poll(() => mine(page).last().locator('.lifecycle-badge').count()).toBe(0);
    // Every row but the streaming one must stay untouched while deltas arrive.
    await page.evaluate(() => {
      const rows = [...document.querySelectorAll('[data-thread-item]')].slice(0, -1);
      const changed: string[] = [];
      const observer = new MutationObserver((records) => {
        for (const record of records) changed.push((record.target as Element).closest?.('[data-thread-item]')?.getAttribute('data-thread-item') ?? '?');
      });
      for (const row of rows) observer.observe(row, { subtree: true, childList: true, characterData: true, attributes: true });
      (window as unknown as { changedRows: string[] }).changedRows = changed;
    });
    reply.write(delta('## Readings\n\nThe first paragraph is done.\n\n'));
    await expect.poll(() => replies(page).last().locator('h2').count()).toBe(1);
    await page.evaluate(() => {
      (window as unknown as { firstParagraph: Element }).firstParagraph = [...document.querySelectorAll('[data-thread-item] p')].at(-1)!;
    });
    reply.write(delta('Second **bold and still gro'));
    await expect.poll(() => replies(page).last().textContent()).toContain('Second');
    expect(await replies(page).last().textContent()).not.toContain('**');
    expect(await page.evaluate(() => (window as unknown as { changedRows: string[] }).changedRows)).toEqual([]);
    reply.end(delta('wing** ends.') + done);
    await expect.poll(() => replies(page).last().locator('strong').textContent()).toBe('bold and still growing');
    expect(await page.evaluate(() => (window as unknown as { firstParagraph: Element }).firstParagraph.isConnected)).toBe(true);
    await expect.poll(() => page.getByRole('status').filter({ hasText: /^Reply finished$/ }).count()).toBe(1);
    expect(await page.getByRole('status').filter({ hasText: 'Still writing the reply' }).count()).toBe(0);
  });
});

describe('the Tools orbit', () => {
  it('copies the conversation as Markdown and saves it as a file', async () => {
    const page = await pages.open({ conversationId: 'ws-pocketparley', inset: 229 });
    await page.getByRole('button', { name: 'Tools' }).click();
    const menu = page.getByRole('menu', { name: 'Tools' });
    expect(await menu.getByRole('menuitem').evaluateAll((items) => items.map((item) => item.getAttribute('aria-label')))).toEqual(['Search (Ctrl+F)', 'New chat', 'Copy chat', 'Export']);
    await menu.getByRole('menuitem', { name: 'Copy chat' }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toMatch(/^# Sleep check-in\n\n- Exported: .+\n- Turns: 4\n/);
    expect(await menu.count()).toBe(0);

    await page.getByRole('button', { name: 'Tools' }).click();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('menuitem', { name: 'Export' }).click()]);
    expect(download.suggestedFilename()).toMatch(/^sleep-check-in-\d{4}-\d{2}-\d{2}\.md$/);
    const text = await new Promise<string>((resolve, reject) => {
      void download.createReadStream().then((stream) => {
        let body = '';
        stream.on('data', (chunk) => (body += chunk));
        stream.on('end', () => resolve(body));
        stream.on('error', reject);
      });
    });
    expect(text).toContain('**Halvera One** — 2026-03-02 07:40');
  });
});

describe('the persona chooser', () => {
  it('offers the personas on offer, steps with the arrows, and a chosen persona sets the model of what is sent', async () => {
    const page = await openSuite();
    const button = page.getByRole('button', { name: /^Persona: / });
    const before = await button.getAttribute('aria-label');
    await button.click();
    const chooser = page.getByRole('listbox', { name: 'Choose persona' });
    await chooser.waitFor();
    const options = await chooser.getByRole('option').evaluateAll((elements) => elements.map((element) => element.getAttribute('aria-label')));
    expect(options.length).toBeGreaterThan(1);
    for (const label of options) expect(label).toMatch(/^.+: .+, using .+$/);
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    await chooser.waitFor({ state: 'detached' });
    const chosen = options[options.length - 2]!;
    const [name, rest] = chosen.split(': ');
    expect(await button.getAttribute('aria-label')).toBe(`Persona: ${name}, using ${rest!.split(', using ')[1]}`);
    expect(await button.getAttribute('aria-label')).not.toBe(before);
    expect(await composer(page).evaluate((field) => field === document.activeElement)).toBe(true);

    const request = pages.nextReply();
    await composer(page).fill('Which model answers?');
    await page.keyboard.press('Enter');
    const reply = await request;
    const modelName = chosen.split(', using ')[1];
    expect(reply.body.modelId).toBe(modelCatalogue.find((model) => model.name === modelName)?.id);
    reply.end(done);

    await button.click();
    await page.keyboard.press('Escape');
    await chooser.waitFor({ state: 'detached' });
    expect(await button.evaluate((element) => element === document.activeElement)).toBe(true);
  });
});

describe('the mention picker', () => {
  it('lists matching people, moves with the arrows and inserts the chosen one; with no match Enter sends', async () => {
    const page = await openSuite();
    await composer(page).click();
    await page.keyboard.type('Ask @');
    const picker = page.getByRole('listbox', { name: 'People in this patient workspace' });
    await picker.waitFor();
    expect(await picker.getByRole('option').allTextContents()).toEqual([
      '@MaraMara Lindqvist · patientthis workspace',
      '@Dr. VexomDr. Vexom · clinicianthis workspace',
    ]);
    await page.keyboard.type('x');
    expect(await picker.getByRole('option').count()).toBe(1);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('ArrowDown');
    expect(await picker.getByRole('option', { selected: true }).textContent()).toContain('Dr. Vexom');
    await page.keyboard.press('Enter');
    expect(await composer(page).inputValue()).toBe('Ask @Dr. Vexom ');
    expect(await picker.count()).toBe(0);

    await page.keyboard.type('or @zz');
    expect(await picker.count()).toBe(0);
    const request = pages.nextReply();
    await page.keyboard.press('Enter');
    const reply = await request;
    expect(reply.body.messages.at(-1)?.content).toContain('or @zz');
    reply.end(done);
  });
});

describe('find-in-chat', () => {
  it('opens on Ctrl+F, walks the matches both ways with wrap-around, refocuses on a second Ctrl+F and puts the draft back', async () => {
    const page = await pages.open({ conversationId: 'ws-pocketparley', inset: 229 });
    await composer(page).click();
    await page.keyboard.type('my unsent draft');
    await page.keyboard.press('Control+f');
    const query = page.getByRole('textbox', { name: 'Search this chat…' });
    await query.waitFor();
    expect(await query.inputValue()).toBe('');
    const status = page.getByRole('search', { name: 'Find in this chat' }).getByRole('status');
    expect(await status.textContent()).toBe('Find in this chat');
    await page.keyboard.type('caffeine');
    await expect.poll(() => status.textContent()).toBe('1 of 1');
    await query.fill('sleep');
    await expect.poll(() => status.textContent()).toMatch(/^1 of [2-9]$/);
    const count = Number((await status.textContent())!.split(' of ')[1]);
    await page.keyboard.press('Enter');
    await expect.poll(() => status.textContent()).toBe(`2 of ${count}`);
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.press('Shift+Enter');
    await expect.poll(() => status.textContent()).toBe(`${count} of ${count}`);
    await page.getByRole('button', { name: 'Next match' }).click();
    await expect.poll(() => status.textContent()).toBe(`1 of ${count}`);
    expect(await query.evaluate((field) => field === document.activeElement)).toBe(true);

    await page.getByRole('button', { name: 'Tools' }).focus();
    await page.keyboard.press('Control+f');
    expect(await query.evaluate((field) => field === document.activeElement)).toBe(true);

    await query.fill('nothing like this');
    await expect.poll(() => status.textContent()).toBe('No matches in this chat');
    expect(await page.getByRole('button', { name: 'Next match' }).isDisabled()).toBe(true);
    await page.keyboard.press('Escape');
    await expect.poll(() => composer(page).inputValue()).toBe('my unsent draft');
    expect(pageErrors(page)).toEqual([]);
  });

  it('saves the kept-aside draft, never the query, and gives the draft back when the conversation changes', async () => {
    const page = await pages.open({ conversationId: 'ws-pocketparley', inset: 229 });
    await composer(page).click();
    await page.keyboard.type('kept aside');
    await page.keyboard.press('Control+f');
    await page.keyboard.type('sleep');
    await page.getByRole('button', { name: /^Model: / }).waitFor({ state: 'detached' });
    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('chat-mock-blood-pressure'));
    await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
    const stored = await page.evaluate(async () => {
      const surface = (window as unknown as { surface: { store: { loadComposerDraft(id: string): Promise<{ text: string }> } } }).surface;
      return (await surface.store.loadComposerDraft('ws-pocketparley')).text;
    });
    expect(stored).toBe('kept aside');
    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('ws-pocketparley'));
    await expect.poll(() => composer(page).inputValue()).toBe('kept aside');
  });
});

describe('answering an inquiry', () => {
  it('accepts a permission, which settles it and asks for a reply to the answer', async () => {
    const page = await pages.open({ conversationId: 'chat-mock-blood-pressure', inset: 229 });
    const card = page.getByRole('group', { name: 'Permission requested: Add these readings to the tracking column of your Library?' });
    await card.waitFor();
    const request = pages.nextReply();
    await card.getByRole('button', { name: 'Add readings' }).click();
    const reply = await request;
    expect(reply.body.messages.at(-1)?.content).toContain('[permission accepted]');
    await page.getByRole('group', { name: /^Approved: Add these readings/ }).first().waitFor();
    expect(await card.count()).toBe(0);
    reply.end(delta('Added.') + done);
  });

  it('a new message sets a pending permission aside', async () => {
    const page = await pages.open({ conversationId: 'chat-mock-blood-pressure', inset: 229 });
    const request = pages.nextReply();
    await composer(page).fill('One more question first');
    await page.keyboard.press('Enter');
    const reply = await request;
    await page.getByRole('group', { name: /^Asked again: Add these readings/ }).waitFor();
    reply.end(delta('Sure.') + done);
  });

  it('while a reply runs anywhere, its choices are disabled with the reason', async () => {
    const page = await openSuite({ workspaces: [conversation] });
    const request = pages.nextReply();
    await composer(page).fill('Keep this running');
    await page.keyboard.press('Enter');
    const reply = await request;
    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('chat-mock-blood-pressure'));
    const accept = page.getByRole('button', { name: 'Add readings' });
    await accept.waitFor();
    expect([await accept.isDisabled(), await accept.getAttribute('title')]).toEqual([true, 'Wait until the current reply has finished']);
    reply.end(delta('Done.') + done);
    await expect.poll(() => accept.isDisabled()).toBe(false);
  });

  it('walks a question set one question at a time and keeps the progress when the conversation is left', async () => {
    const set = {
      id: 'turn-assistant-suite',
      turnId: 'turn-assistant-suite',
      workspaceId: 'chat-suite',
      type: 'text',
      name: 'Reply',
      title: 'Reply',
      content: 'Two questions.',
      description: '',
      createdAt: '2026-04-01T10:00:00.000Z',
      authorRole: 'assistant',
      sequence: 1,
      lifecycle: 'stored',
      generation: { status: 'complete', startedAt: '2026-04-01T10:00:00.000Z', completedAt: '2026-04-01T10:00:01.000Z' },
      blocks: [
        { id: 'turn-assistant-suite-seg-0', type: 'text', text: 'Two questions.' },
        {
          id: 'sleep-set',
          type: 'inquiry',
          inquiry: {
            id: 'sleep-set',
            turnId: 'turn-assistant-suite',
            issuedAt: '2026-04-01T10:00:00.000Z',
            state: 'pending',
            kind: 'question-set',
            title: 'About your nights',
            questions: [
              { id: 'q-1', kind: 'single', prompt: 'When do you wake?', options: [{ id: 'opt-1', label: 'Before 3am' }, { id: 'opt-2', label: 'After 3am' }], allowOther: false },
              { id: 'q-2', kind: 'multi', prompt: 'What helps?', options: [{ id: 'opt-1', label: 'Reading' }, { id: 'opt-2', label: 'Tea' }, { id: 'opt-3', label: 'Walking' }], allowOther: false },
            ],
          },
        },
      ],
    };
    const page = await openSuite({ items: [set] });
    const card = page.getByRole('group', { name: 'About your nights' });
    await card.getByText('1/2').waitFor();
    await card.getByRole('button', { name: 'Before 3am' }).click();
    await card.getByText('2/2').waitFor();
    await card.getByRole('button', { name: 'Tea' }).click();
    expect(await card.getByRole('button', { name: 'Tea' }).getAttribute('aria-pressed')).toBe('true');

    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('ws-pocketparley'));
    await page.evaluate(() => (window as unknown as { surface: { switchTo(id: string): void } }).surface.switchTo('chat-suite'));
    await card.getByText('2/2').waitFor();
    expect(await card.getByRole('button', { name: 'Tea' }).getAttribute('aria-pressed')).toBe('true');

    const request = pages.nextReply();
    await card.getByRole('button', { name: 'Done' }).click();
    const reply = await request;
    expect(reply.body.messages.at(-1)?.content).toMatch(/\[answers\]\n- When do you wake\? — Before 3am\n- What helps\? — Tea$/);
    await page.getByRole('group', { name: 'Answered: About your nights' }).first().waitFor();
    reply.end(done);
  });
});

describe('Markdown in replies', () => {
  it('scrolls tables in a labelled region, copies code without its last line feed, keeps images inert and raw HTML as text', async () => {
    const page = await openSuite();
    const request = pages.nextReply();
    await composer(page).fill('Show me');
    await page.keyboard.press('Enter');
    const reply = await request;
    reply.end(
      delta('| Day | BP |\n| --- | --- |\n| Mon | 138/86 |\n\n```sh\necho ready\n```\n\n![a chart](https://example.org/chart.png) <b>bold?</b> [run](javascript:alert(1)) [site](https://example.org) and [the guide][g][^src].\n\n[g]: https://example.org/guide\n\n[^src]: Home readings, two weeks.') +
        done,
    );
    const last = replies(page).last();
    const table = last.getByRole('region', { name: 'Scrollable data table' });
    await table.waitFor();
    expect(await table.getByRole('cell', { name: '138/86' }).count()).toBe(1);

    const copy = last.getByRole('button', { name: 'Copy code to clipboard' });
    await copy.click();
    await expect.poll(() => copy.getAttribute('title')).toBe('Copied');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('echo ready');
    await last.getByRole('status').filter({ hasText: 'Code copied to clipboard.' }).waitFor();

    expect(await last.locator('img').count()).toBe(0);
    expect(await last.textContent()).toContain('[a chart]');
    expect(await last.textContent()).toContain('<b>bold?</b>');
    expect(await last.getByRole('link', { name: 'run' }).count()).toBe(0);
    expect(await last.getByRole('link', { name: 'the guide' }).getAttribute('href')).toBe('https://example.org/guide');
    const footnotes = last.getByRole('region', { name: 'Footnotes' });
    expect(await footnotes.textContent()).toContain('Home readings, two weeks.');
    await last.getByRole('link', { name: '1', exact: true }).click();
    const site = last.getByRole('link', { name: 'site' });
    expect([await site.getAttribute('target'), await site.getAttribute('rel')]).toEqual(['_blank', 'noopener noreferrer']);
  });
});
