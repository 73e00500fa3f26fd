// The workspace session as the board root makes it, in real Chromium over the real IndexedDB: a
// message sent on a first start streams its reply from an event stream and is kept, and after a
// reload the next message follows the kept thread; clearing the temporary conversation empties
// its saved-skills cache and leaves the others.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { loadModules, startModuleServer } from '../support/module-server.ts';
import { browserPerFile, rawGet } from './store.test-support.ts';
import type { VerevuruzItem } from '../../client/model/workspace.ts';
import type * as Session from '../../client/app/workspace-session.browser.ts';
import type * as FirstBoard from '../../client/app/first-board.ts';
import type * as PageStore from '../../client/store/page-store.browser.ts';
import type * as Stream from '../../client/conversation/stream/stream.ts';
import type * as Edition from '../../client/frame/edition.ts';
import type { WorkspaceSession } from '../../client/surfaces/services/index.ts';

interface Modules {
  session: typeof Session;
  first: typeof FirstBoard;
  pageStore: typeof PageStore;
  stream: typeof Stream;
  edition: typeof Edition;
}

interface SentRequest {
  messages: { role: string; content: string; turnId?: string }[];
  modelId: string;
}

type TestWindow = {
  __modules: Modules;
  __session: WorkspaceSession;
  __store: ReturnType<typeof PageStore.createPageStore>;
  __requests: SentRequest[];
  __open(first: boolean): Promise<void>;
};

let page: Page;

const CONVERSATION = 'ws-pocketparley';

/** Opens the stored snapshot (or the first board) and makes the session over a streaming fake service. */
async function openSession(first: boolean): Promise<void> {
  await loadModules(page, {
    session: '/client/app/workspace-session.browser.ts',
    first: '/client/app/first-board.ts',
    pageStore: '/client/store/page-store.browser.ts',
    stream: '/client/conversation/stream/stream.ts',
    edition: '/client/frame/edition.ts',
  });
  await page.evaluate(async (firstStart) => {
    const w = window as unknown as TestWindow;
    const m = w.__modules;
    w.__requests = [];
    // The chat service's side of the wire: an event stream in three chunks, the last word split.
    const serve = async (_input: RequestInfo | URL, init?: RequestInit) => {
      w.__requests.push(JSON.parse(String(init?.body)) as SentRequest);
      const chunks = ['event: delta\ndata: {"text":"She slept "}\n\n', 'event: delta\ndata: {"text":"six hou', 'rs."}\n\nevent: done\ndata: {"servedModel":"demo","provider":"demo"}\n\n'];
      const body = new ReadableStream<Uint8Array>({
        start(controller) {
          for (const chunk of chunks) controller.enqueue(new TextEncoder().encode(chunk));
          controller.close();
        },
      });
      return new Response(body, { status: 200, headers: { 'content-type': 'text/event-stream' } });
    };
    const store = m.pageStore.createPageStore();
    w.__store = store;
    const snapshot = await store.openWorkspaceSnapshot('indexeddb-development');
    const services = { profile: m.edition.rovoraProfile, store, chat: m.stream.createChatStreamClient(serve) };
    const loaded = snapshot ?? (firstStart ? m.first.firstBoard(Date.now()) : null);
    w.__session = m.session.createWorkspaceSession(services, loaded, 'indexeddb-development', { experience: () => 'rovora' });
  }, first);
}

/** The kept replies of the conversation, read from the database as its own tools would see it. */
async function keptReplies(): Promise<string[]> {
  const snapshot = (await rawGet(page, 'snapshots', 'active-board')) as { items?: VerevuruzItem[] } | undefined;
  return (snapshot?.items ?? []).filter((item) => item.workspaceId === CONVERSATION && item.authorRole === 'assistant').map((item) => item.content);
}

const state = browserPerFile(startModuleServer);

describe('the workspace session in a real page', () => {
  it('streams a reply into the board and keeps it; after a reload the next message follows the kept thread', async () => {
    page = await state.context.newPage();
    await page.goto(state.server.blankPage);
    await openSession(true);
    const first = await page.evaluate(async (conversation) => {
      const w = window as unknown as TestWindow;
      const { board, replies } = w.__session;
      const sampleTurns = board.getSnapshot().items.filter((item) => item.workspaceId === conversation && item.turnId).length;
      await replies.sendMessage(conversation, 'How did Mara Lindqvist sleep?');
      await replies.whenIdle();
      const items = board.getSnapshot().items.filter((item) => item.workspaceId === conversation);
      const reply = items.at(-1)!;
      return {
        sampleTurns,
        sent: w.__requests.map((request) => ({ count: request.messages.length, last: request.messages.at(-1)?.content ?? '' })),
        reply: { content: reply.content, status: reply.generation?.status, parentIsTheMessage: reply.parentTurnId === items.at(-2)?.turnId },
        userParent: items.at(-2)?.parentTurnId,
        previous: items.at(-3)?.turnId,
      };
    }, CONVERSATION);
    expect(first.sampleTurns).toBeGreaterThan(0);
    expect(first.reply).toEqual({ content: 'She slept six hours.', status: 'complete', parentIsTheMessage: true });
    // Even on a first start, before anything was saved, the sample thread reaches the prompt.
    expect(first.userParent).toBe(first.previous);
    expect(first.sent).toHaveLength(1);
    expect(first.sent[0]!.count).toBeGreaterThan(1);
    expect(first.sent[0]!.last).not.toContain('Mara');
    await expect.poll(keptReplies, { timeout: 5000 }).toContain('She slept six hours.');

    await page.reload();
    await openSession(false);
    const second = await page.evaluate(async (conversation) => {
      const w = window as unknown as TestWindow;
      const { board, replies } = w.__session;
      const before = board.getSnapshot().items.filter((item) => item.workspaceId === conversation).at(-1);
      await replies.sendMessage(conversation, 'And the night before?');
      await replies.whenIdle();
      const message = board.getSnapshot().items.filter((item) => item.workspaceId === conversation).at(-2);
      const roles = w.__requests[0]!.messages.map((entry) => entry.role);
      return { followsLastReply: message?.parentTurnId === before?.turnId, lastRoles: roles.slice(-3), previousReply: w.__requests[0]!.messages.at(-2)?.content };
    }, CONVERSATION);
    expect(second).toEqual({ followsLastReply: true, lastRoles: ['user', 'assistant', 'user'], previousReply: 'She slept six hours.' });
    await page.evaluate(() => (window as unknown as TestWindow).__session.dispose());
  });

  it('clearing the temporary conversation empties the skills saved through its store, and only those', async () => {
    page = await state.context.newPage();
    await page.goto(state.server.blankPage);
    await openSession(true);
    const counts = await page.evaluate(async (conversation) => {
      const w = window as unknown as TestWindow;
      const { replies } = w.__session;
      for (const id of ['chat-incognito', conversation]) {
        const [inquiry] = replies.makeTemplateOffer(id).turn.inquiries;
        if (inquiry?.kind !== 'question-set') throw new Error('no question set');
        await replies.answerInquiry(inquiry.id, { kind: 'answer', answers: inquiry.questions.map((question) => ({ questionId: question.id, selected: [{ optionId: 'opt-1' }] })) });
        await replies.whenIdle();
      }
      const count = () => [replies.savedSkillsFor('chat-incognito').list().length, replies.savedSkillsFor(conversation).list().length];
      const before = count();
      await w.__store.clearTemporaryConversation();
      return { before, after: count(), kept: (await w.__store.temporaryMemory.listSkills()).length };
    }, CONVERSATION);
    expect(counts).toEqual({ before: [1, 1], after: [0, 1], kept: 0 });
    await page.evaluate(() => (window as unknown as TestWindow).__session.dispose());
  });
});
