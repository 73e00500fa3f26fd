// The thread in real Chromium: following and holding with real wheel input, the tail pill, the
// anchor a held thread keeps, the frozen top of a short thread while a reply is written, the
// refusals a running reply brings, and tool approvals that are no longer pending.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { delta, done, pageErrors, startConversationPages, type ConversationPages } from './conversation-page.ts';

let pages: ConversationPages;
beforeAll(async () => {
  pages = await startConversationPages();
});
afterAll(async () => pages?.close());

type Surface = {
  board: { getSnapshot(): { items: { id: string; workspaceId: string }[] }; setItems(items: unknown[]): void; updateItem(id: string, patch: unknown): void };
  replies: { sendMessage(id: string, text: string): Promise<unknown> };
};

const suite = { id: 'chat-suite', name: 'Suite check-in', color: '#3b82f6', kind: 'conversation', participants: [] };
const composer = (page: Page) => page.getByRole('textbox', { name: 'Say something…' });
const scroller = (page: Page) => page.locator('.thread');
const distanceToBottom = (page: Page) => scroller(page).evaluate((element) => element.scrollHeight - element.clientHeight - element.scrollTop);

function turn(id: string, sequence: number, role: 'patient' | 'assistant', text: string, extra: Record<string, unknown> = {}) {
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
    ...extra,
  };
}

const longThread = Array.from({ length: 24 }, (_, i) =>
  turn(`t${i}`, i + 1, i % 2 === 0 ? 'patient' : 'assistant', `${i % 2 === 0 ? 'Question' : 'Answer'} ${i}: ${'a calm sentence about sleep and evening routines. '.repeat(i % 2 === 0 ? 1 : 5)}`),
);

describe('following and holding', () => {
  it('holds when scrolled up, counts the turns that arrive, and returns to now', async () => {
    const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], items: longThread, only: [], inset: 229 });
    await composer(page).waitFor();
    await expect.poll(() => distanceToBottom(page)).toBeLessThan(2);
    await scroller(page).hover();
    await page.mouse.wheel(0, -300);
    await expect.poll(() => distanceToBottom(page)).toBeGreaterThan(240);
    const pill = page.getByRole('button', { name: /^Return to the latest turn/ });
    await pill.waitFor();
    expect(await pill.textContent()).toBe('Return to now');

    await page.evaluate(() => {
      const surface = (window as unknown as { surface: Surface }).surface;
      const items = surface.board.getSnapshot().items;
      const extra = [13, 14, 15].map((n) => ({ ...items.find((item) => item.id === 't0'), id: `n${n}`, turnId: `n${n}`, sequence: n + 100 }));
      surface.board.setItems([...items, ...extra]);
    });
    await expect.poll(() => pill.getAttribute('aria-label')).toBe('Return to the latest turn — 3 new since you scrolled away');
    expect(await pill.textContent()).toBe('3 newReturn to now');
    await page.getByRole('status').filter({ hasText: '3 new turns below' }).waitFor();
    expect(await distanceToBottom(page)).toBeGreaterThan(240);

    await pill.click();
    await expect.poll(() => distanceToBottom(page)).toBeLessThan(2);
    await pill.waitFor({ state: 'detached' });
    expect(pageErrors(page)).toEqual([]);
  });

  it('keeps what is being read in place while a card above it grows', async () => {
    const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], items: longThread, only: [], inset: 229 });
    await composer(page).waitFor();
    await scroller(page).hover();
    await page.mouse.wheel(0, -500);
    await expect.poll(() => distanceToBottom(page)).toBeGreaterThan(400);
    // The card at the top of the view is what is being read.
    const readingId = await scroller(page).evaluate((element) => {
      const top = element.getBoundingClientRect().top;
      return [...element.querySelectorAll<HTMLElement>('[data-thread-item]')].find((row) => row.getBoundingClientRect().bottom > top)!.dataset.threadItem!;
    });
    expect(Number(readingId.slice(1))).toBeGreaterThan(4);
    const reading = page.locator(`[data-thread-item="${readingId}"]`);
    const before = await reading.evaluate((element) => element.getBoundingClientRect().top);
    // The card just above, drawn but scrolled out of view, grows.
    const aboveId = `t${Number(readingId.slice(1)) - 1}`;
    await page.evaluate((id) => {
      const surface = (window as unknown as { surface: Surface }).surface;
      const longer = 'An earlier answer that grew much longer once its pictures and text had measured. '.repeat(40);
      surface.board.updateItem(id, { content: longer, blocks: [{ id: `${id}-t`, type: 'text', text: longer }] });
    }, aboveId);
    await expect.poll(() => page.locator(`[data-thread-item="${aboveId}"]`).evaluate((element) => element.getBoundingClientRect().height)).toBeGreaterThan(300);
    await expect.poll(() => reading.evaluate((element) => Math.round(element.getBoundingClientRect().top))).toBe(Math.round(before));
  });

  // The stack's start, where the first card sits in the lane, stays put while the reply grows
  // below it (the thread still follows the growing end by scrolling).
  it('keeps the top of a short thread fixed while the reply is written', async () => {
    const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], only: [], inset: 229 });
    const request = pages.nextReply();
    await composer(page).fill('How do I start?');
    await page.keyboard.press('Enter');
    const reply = await request;
    const message = page.getByRole('article', { name: 'Your message' });
    await message.waitFor();
    const start = () => message.evaluate((element) => (element.parentElement as HTMLElement).offsetTop);
    const top = await start();
    for (let i = 0; i < 4; i += 1) reply.write(delta(`Line ${i} of a reply that keeps growing downwards.\n\n`));
    await expect.poll(() => page.getByRole('article', { name: 'Halvera One message' }).textContent()).toContain('Line 3');
    expect(await start()).toBe(top);
    reply.end(done);
    // Once the reply is complete the short thread sits at the bottom again.
    await expect.poll(start).toBeLessThan(top);
  });
});

describe('while a reply runs', () => {
  it('edit and regenerate are disabled with the reason, and a correction refused meanwhile keeps its text', async () => {
    const items = [turn('u1', 1, 'patient', 'My first message'), turn('a1', 2, 'assistant', 'A first answer.')];
    const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], items, only: ['ws-pocketparley'], inset: 229 });
    const mine = page.getByRole('article', { name: 'Your message' });
    await mine.hover();
    await mine.getByRole('button', { name: 'Edit this message and send it again' }).click();
    const editor = page.getByRole('textbox', { name: 'Edit this message. Press Enter to send it again, Escape to leave it as it was.' });
    await editor.fill('My corrected message');

    const request = pages.nextReply();
    await page.evaluate(() => void (window as unknown as { surface: Surface }).surface.replies.sendMessage('ws-pocketparley', 'Elsewhere'));
    const reply = await request;
    await editor.press('Enter');
    await expect.poll(() => editor.inputValue()).toBe('My corrected message');
    await editor.press('Escape');

    await page.getByRole('article', { name: 'Halvera One message' }).hover();
    const regenerate = page.getByRole('button', { name: 'Regenerate this response' });
    expect([await regenerate.isDisabled(), await regenerate.getAttribute('title')]).toEqual([true, 'Wait until the current reply has finished']);
    await mine.hover();
    expect(await mine.getByRole('button', { name: 'Edit this message and send it again' }).isDisabled()).toBe(true);
    reply.end(done);
    await expect.poll(() => regenerate.isDisabled()).toBe(false);
  });
});

describe('tool approvals', () => {
  const run = (id: string, extra: Record<string, unknown>) =>
    turn(id, Number(id.slice(1)), 'assistant', `Reply ${id}`, {
      toolRun: { id: `run-${id}`, workspaceId: 'chat-suite', toolId: 'brief', status: 'approval-required', purpose: `Prepare brief ${id}`, sanitizedArguments: {}, argumentHash: 'h1', approvalId: `ap-${id}` },
      approval: { id: `ap-${id}`, toolRunId: `run-${id}`, actionHash: 'h1', targetLabel: 'brief', reversible: true, expiresAt: new Date(Date.now() + 3600_000).toISOString(), state: 'pending' },
      ...extra,
    });

  it('show a lapsed or changed approval with its state and nothing to press; a pending one past its time lapses when pressed', async () => {
    const soon = new Date(Date.now() + 1500).toISOString();
    const items = [
      run('a1', { approval: { id: 'ap-a1', toolRunId: 'run-a1', actionHash: 'h1', targetLabel: 'brief', reversible: true, expiresAt: '2026-01-01T00:00:00.000Z', state: 'expired' } }),
      run('a2', { approval: { id: 'ap-a2', toolRunId: 'run-a2', actionHash: 'h0', targetLabel: 'brief', reversible: false, expiresAt: '2027-01-01T00:00:00.000Z', state: 'invalidated' } }),
      run('a3', { approval: { id: 'ap-a3', toolRunId: 'run-a3', actionHash: 'h1', targetLabel: 'brief', reversible: false, expiresAt: soon, state: 'pending' } }),
    ];
    const page = await pages.open({ conversationId: 'chat-suite', workspaces: [suite], items, only: [], inset: 229 });
    const lapsed = page.getByRole('group', { name: 'Tool run: Prepare brief a1' });
    expect(await lapsed.textContent()).toContain('Approval expired');
    expect(await lapsed.getByRole('button').count()).toBe(0);
    const changed = page.getByRole('group', { name: 'Tool run: Prepare brief a2' });
    expect(await changed.textContent()).toContain('Arguments changed');
    expect(await changed.getByRole('button').count()).toBe(0);

    const pending = page.getByRole('group', { name: 'Approval required: Prepare brief a3' });
    expect(await pending.textContent()).toContain('Prepare brief a3 · cannot be undone');
    await page.waitForFunction((at) => Date.now() > at, Date.parse(soon));
    await pending.getByRole('button', { name: 'Approve once' }).click();
    await page.getByRole('group', { name: 'Tool run: Prepare brief a3' }).getByText('Approval expired').waitFor();
  });
});
