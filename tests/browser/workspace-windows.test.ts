// Two windows of one origin, as two real pages of one Chromium context: one database, one
// broadcast channel, one set of locks. Each runs the workspace session the board root makes, with
// a chat service whose event stream the test writes piece by piece, so a reply stays open in one
// window while the other saves, opens the conversation, or watches its writer go away.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { loadModules, startModuleServer } from '../support/module-server.ts';
import { browserPerFile, rawGet } from './store.test-support.ts';
import type { Turn } from '../../client/model/turn.ts';
import type { VerevuruzItem } from '../../client/model/workspace.ts';
import type * as Session from '../../client/app/workspace-session.browser.ts';
import type * as FirstBoard from '../../client/app/first-board.ts';
import type * as PageStore from '../../client/store/page-store.browser.ts';
import type * as Stream from '../../client/conversation/stream/stream.ts';
import type * as Edition from '../../client/frame/edition.ts';
import type { WorkspaceSession } from '../../client/surfaces/services/index.ts';
import { INTERRUPTED_REASON } from '../../client/conversation/reply/controller.ts';

interface Modules {
  session: typeof Session;
  first: typeof FirstBoard;
  pageStore: typeof PageStore;
  stream: typeof Stream;
  edition: typeof Edition;
}

/** One request the page's chat service received; the test writes its reply. */
interface OpenStream {
  push(text: string): void;
  finish(): void;
}

type TestWindow = {
  __modules: Modules;
  __session: WorkspaceSession;
  __streams: OpenStream[];
};

const CONVERSATION = 'ws-pocketparley';
const POLICY = 'indexeddb-development';

const state = browserPerFile(startModuleServer);

/** A window of the origin with its session open on the stored board (or the first one). */
async function openWindow(): Promise<Page> {
  const page = await state.context.newPage();
  await page.goto(state.server.blankPage);
  await loadModules(page, {
    session: '/client/app/workspace-session.browser.ts',
    first: '/client/app/first-board.ts',
    pageStore: '/client/store/page-store.browser.ts',
    stream: '/client/conversation/stream/stream.ts',
    edition: '/client/frame/edition.ts',
  });
  await page.evaluate(async ([policy, conversation]) => {
    const w = window as unknown as TestWindow;
    const m = w.__modules;
    w.__streams = [];
    const encode = (text: string) => new TextEncoder().encode(text);
    const serve = async () => {
      let writer!: ReadableStreamDefaultController<Uint8Array>;
      const body = new ReadableStream<Uint8Array>({ start: (controller) => void (writer = controller) });
      w.__streams.push({
        push: (text) => writer.enqueue(encode(`event: delta\ndata: ${JSON.stringify({ text })}\n\n`)),
        finish() {
          writer.enqueue(encode('event: done\ndata: {"servedModel":"demo","provider":"demo"}\n\n'));
          writer.close();
        },
      });
      return new Response(body, { status: 200, headers: { 'content-type': 'text/event-stream' } });
    };
    const store = m.pageStore.createPageStore();
    const snapshot = (await store.openWorkspaceSnapshot(policy)) ?? m.first.firstBoard(Date.now());
    const services = { profile: m.edition.rovoraProfile, store, chat: m.stream.createChatStreamClient(serve) };
    w.__session = m.session.createWorkspaceSession(services, snapshot, policy, { experience: () => 'rovora' });
    // As showing the conversation does.
    w.__session.replies.openConversation(conversation);
  }, [POLICY, CONVERSATION] as const);
  return page;
}

/** The conversation's items as the window's board holds them. */
function boardItems(page: Page): Promise<Pick<VerevuruzItem, 'id' | 'content' | 'authorRole' | 'generation' | 'lifecycle'>[]> {
  return page.evaluate((conversation) => {
    const w = window as unknown as TestWindow;
    return w.__session.board
      .getSnapshot()
      .items.filter((item) => item.workspaceId === conversation)
      .map(({ id, content, authorRole, generation, lifecycle }) => ({ id, content, authorRole, generation, lifecycle }));
  }, CONVERSATION);
}

const boardBlocks = (page: Page) =>
  page.evaluate((conversation) => {
    const w = window as unknown as TestWindow;
    return w.__session.board.getSnapshot().items.filter((item) => item.workspaceId === conversation).map(({ id, blocks }) => ({ id, blocks }));
  }, CONVERSATION);

const conversationName = (page: Page) =>
  page.evaluate((id) => (window as unknown as TestWindow).__session.board.getSnapshot().workspaces.find((w) => w.id === id)?.name, CONVERSATION);

const rename = (page: Page, name: string) =>
  page.evaluate(([id, text]) => (window as unknown as TestWindow).__session.board.renameConversation(id, text), [CONVERSATION, name] as const);

async function send(page: Page, text: string): Promise<void> {
  await page.evaluate(([id, message]) => void (window as unknown as TestWindow).__session.replies.sendMessage(id, message), [CONVERSATION, text] as const);
  await expect.poll(() => page.evaluate(() => (window as unknown as TestWindow).__streams.length)).toBeGreaterThan(0);
}

const stream = (page: Page, action: 'push' | 'finish', text = '') =>
  page.evaluate(([act, piece]) => {
    const open = (window as unknown as TestWindow).__streams.at(-1)!;
    if (act === 'push') open.push(piece);
    else open.finish();
  }, [action, text] as const);

const whenIdle = (page: Page) => page.evaluate(() => (window as unknown as TestWindow).__session.replies.whenIdle());

async function savedItem(page: Page, id: string): Promise<VerevuruzItem | undefined> {
  const snapshot = (await rawGet(page, 'snapshots', 'active-board')) as { items?: VerevuruzItem[] } | undefined;
  return snapshot?.items?.find((item) => item.id === id);
}

const storedTurn = async (page: Page, id: string) => (await rawGet(page, 'outbox', id)) as Turn | undefined;

/** The newest reply of the conversation on a window's board. */
async function newestReply(page: Page) {
  return (await boardItems(page)).filter((item) => item.authorRole === 'assistant').at(-1);
}

/** Opens window A, has it save the board, and opens window B on what it saved. */
async function twoWindows(): Promise<{ a: Page; b: Page }> {
  const a = await openWindow();
  await rename(a, 'Sleep review');
  await expect.poll(async () => ((await rawGet(a, 'snapshots', 'active-board')) as { version?: number } | undefined)?.version).toBe(1);
  return { a, b: await openWindow() };
}

describe('two windows of one origin', () => {
  it("the other window's saves never cost this window its running reply, nor the reply's last state before it is saved", async () => {
    const { a, b } = await twoWindows();

    // B saves a board taken before A's message existed; it reaches A while A's reply streams.
    await rename(b, 'Night notes');
    await a.waitForTimeout(300);
    await send(a, 'How did Mara Lindqvist sleep?');
    await stream(a, 'push', 'She slept ');
    await expect.poll(() => conversationName(a), { timeout: 5000 }).toBe('Night notes');
    const running = await boardItems(a);
    expect(running.at(-2)).toMatchObject({ authorRole: 'patient', content: 'How did Mara Lindqvist sleep?' });
    const replyId = running.at(-1)!.id;
    expect(running.at(-1)).toMatchObject({ authorRole: 'assistant', generation: { status: 'streaming' } });

    // A's save of the streaming reply reaches B; B saves again just before A's reply ends, so
    // B's copy of the reply is older than A's finished one when it arrives.
    // (After A's save has settled the message as stored and saved again: two windows saving at
    // once give two records of one version, and each ignores the other's.)
    await expect.poll(async () => (await newestReply(b))?.id, { timeout: 5000 }).toBe(replyId);
    await expect.poll(async () => (await boardItems(b)).at(-2)?.lifecycle, { timeout: 5000 }).toBe('stored');
    await rename(b, 'Night notes, second');
    await a.waitForTimeout(300);
    await stream(a, 'push', 'six hours.');
    await stream(a, 'finish');
    await whenIdle(a);
    await expect.poll(() => conversationName(a), { timeout: 5000 }).toBe('Night notes, second');
    expect(await newestReply(a)).toMatchObject({ id: replyId, content: 'She slept six hours.', generation: { status: 'complete' } });

    // A's next save carries the finished reply to the database and to B.
    await expect.poll(async () => (await savedItem(a, replyId))?.content, { timeout: 5000 }).toBe('She slept six hours.');
    await expect.poll(async () => (await newestReply(b))?.content, { timeout: 5000 }).toBe('She slept six hours.');
    expect((await boardItems(a)).map((item) => item.id)).toEqual((await boardItems(b)).map((item) => item.id));
  });

  it("an edit's turns moved to recovery stay moved when the other window's older board arrives before they were saved", async () => {
    const { a, b } = await twoWindows();
    const [message, ...later] = (await boardItems(a)).filter((item) => item.id.startsWith('turn-'));
    await rename(b, 'Night notes');
    await a.waitForTimeout(300);
    await a.evaluate(([id, turnId]) => void (window as unknown as TestWindow).__session.replies.editAndResend(id, turnId, 'I wake at 3am most nights.'), [CONVERSATION, message!.id] as const);
    await expect.poll(() => a.evaluate(() => (window as unknown as TestWindow).__streams.length)).toBe(1);
    await expect.poll(() => conversationName(a), { timeout: 5000 }).toBe('Night notes');
    const moved = (items: { id: string; blocks?: { type: string }[] }[]) =>
      later.map((turn) => items.find((item) => item.id === turn.id)?.blocks?.map((block) => block.type));
    const allMoved = later.map(() => ['tombstone']);
    expect(moved(await boardBlocks(a))).toEqual(allMoved);
    expect((await boardItems(a)).find((item) => item.id === message!.id)?.content).toBe('I wake at 3am most nights.');
    await stream(a, 'finish');
    await whenIdle(a);
    await expect.poll(async () => moved(((await rawGet(a, 'snapshots', 'active-board')) as { items: VerevuruzItem[] }).items), { timeout: 5000 }).toEqual(allMoved);
  });

  it.each([
    {
      end: 'finishes it' as const,
      shown: { content: 'She slept six hours.', generation: { status: 'complete' } },
      stored: 'complete',
    },
    {
      end: 'closes' as const,
      shown: { generation: { status: 'stopped', reason: INTERRUPTED_REASON } },
      stored: 'stopped',
    },
  ])('a window opening a conversation whose reply streams in another leaves it alone until that window $end', async ({ end, shown, stored }) => {
    const a = await openWindow();
    await send(a, 'How did Mara Lindqvist sleep?');
    await stream(a, 'push', 'She slept ');
    const replyId = (await newestReply(a))!.id;
    await expect.poll(async () => (await savedItem(a, replyId))?.generation?.status, { timeout: 5000 }).toMatch(/^(pending|streaming)$/);

    const b = await openWindow();
    expect((await newestReply(b))?.id).toBe(replyId);
    await b.waitForTimeout(500);
    expect((await newestReply(b))?.generation?.status).toMatch(/^(pending|streaming)$/);
    expect((await storedTurn(b, replyId))?.generation?.status).toBe('streaming');
    expect((await newestReply(a))?.generation?.status).toBe('streaming');

    if (end === 'finishes it') {
      await stream(a, 'push', 'six hours.');
      await stream(a, 'finish');
      await whenIdle(a);
    } else {
      await a.close();
    }
    await expect.poll(async () => newestReply(b), { timeout: 5000 }).toMatchObject(shown);
    await expect.poll(async () => (await storedTurn(b, replyId))?.generation?.status, { timeout: 5000 }).toBe(stored);
    if (end === 'finishes it') expect((await storedTurn(b, replyId))?.blocks).toEqual([expect.objectContaining({ text: 'She slept six hours.' })]);
  });

  it('a reply that was streaming in a window when it closed, in a conversation the other window already shows, becomes stopped there', async () => {
    const { a, b } = await twoWindows();
    await send(a, 'How did Mara Lindqvist sleep?');
    await stream(a, 'push', 'She slept ');
    const replyId = (await newestReply(a))!.id;
    await expect.poll(async () => (await newestReply(b))?.id, { timeout: 5000 }).toBe(replyId);
    await a.close();
    await expect.poll(async () => newestReply(b), { timeout: 5000 }).toMatchObject({ generation: { status: 'stopped', reason: INTERRUPTED_REASON } });
    await expect.poll(async () => (await storedTurn(b, replyId))?.generation?.status, { timeout: 5000 }).toBe('stopped');
  });
});
