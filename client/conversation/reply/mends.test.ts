// The reply lifecycle where its plain reading would misbehave: each case shows the sound behaviour.
import { describe, expect, it } from 'vitest';
import { connectBoardAutosave } from '../../boards/board-store.ts';
import { createAutosave } from '../../boards/save-scheduler.ts';
import type { MediaRef } from '../../model/media.ts';
import type { Turn } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { SnapshotInput } from '../../store/snapshot.ts';
import { INTERRUPTED_REASON } from './controller.ts';
import { conversationDisplay } from './failures.ts';
import { CHAT, PATIENT, createHarness, createManualTimers, exchange, replyItems, type Harness } from './harness.test-support.ts';
import { SAVE_FAILED_REASON } from './reply-run.ts';

const userItems = (h: Harness) => h.items().filter((item) => item.authorRole === 'patient');
const shownIds = (h: Harness) => conversationDisplay(h.items()).map((object) => [object.id, object.conversationSendFault?.status ?? null]);

function storedPair(prefix: string, sequence: number, parent: string | null, question: string, answer: string): { turns: Turn[]; items: VerevuruzItem[] } {
  const at = '2026-02-01T00:00:00.000Z';
  const user: Turn = {
    id: `${prefix}-u`,
    workspaceId: CHAT,
    authorId: PATIENT,
    authorRole: 'patient',
    parentTurnId: parent,
    sequence,
    lifecycle: 'stored',
    createdAt: at,
    blocks: [{ id: `${prefix}-u-b`, type: 'text', text: question }],
  };
  const reply: Turn = {
    id: `${prefix}-a`,
    workspaceId: CHAT,
    authorId: 'assistant',
    authorRole: 'assistant',
    parentTurnId: user.id,
    sequence: sequence + 1,
    lifecycle: 'stored',
    generation: { status: 'complete', startedAt: at, completedAt: at },
    createdAt: at,
    blocks: [{ id: `${prefix}-a-b`, type: 'text', text: answer }],
  };
  const item = (turn: Turn, content: string): VerevuruzItem => ({
    id: turn.id,
    workspaceId: CHAT,
    type: 'text',
    name: '',
    title: '',
    content,
    description: '',
    createdAt: at,
    turnId: turn.id,
    actorId: turn.authorId,
    authorRole: turn.authorRole,
    parentTurnId: turn.parentTurnId,
    sequence: turn.sequence,
    lifecycle: 'stored',
    blocks: turn.blocks,
    ...(turn.generation ? { generation: turn.generation } : {}),
  });
  return { turns: [user, reply], items: [item(user, question), item(reply, answer)] };
}

describe('"Try again" answers the message again', () => {
  it('after a failed save: the message is saved again, then a new reply is requested', async () => {
    let appends = 0;
    const h = await createHarness({
      wrapStore: (store) => ({
        ...store,
        appendTurn: async (turn) => {
          appends += 1;
          if (appends === 1) throw new Error('quota');
          return store.appendTurn(turn);
        },
      }),
    });
    await h.replies.sendMessage(CHAT, 'hello');
    await h.replies.whenIdle();
    const failed = replyItems(h)[0]!;
    expect(failed.generation?.reason).toBe(SAVE_FAILED_REASON);
    const user = userItems(h)[0]!;
    expect(shownIds(h)).toEqual([[user.id, 'failed']]);

    expect(await h.replies.retryMessage(CHAT, failed.id)).toBeNull();
    const request = await h.chat.nextRequest();
    expect(h.item(user.id).lifecycle).toBe('queued');
    expect((await h.storedTurns()).find((turn) => turn.id === user.turnId)?.lifecycle).toBe('queued');
    expect(request.request.messages.at(-1)?.content).toContain('hello');
    request.delta('Hi there');
    request.complete();
    await h.replies.whenIdle();
    // The failed attempt no longer speaks for the message: the new answer does.
    expect(shownIds(h)).toEqual([
      [user.id, null],
      [replyItems(h)[1]!.id, null],
    ]);
    expect(await h.auditActions()).toEqual(['assistant-turn-served', 'message-retried']);
  });

  it('after a failed stream: the old attempt stops folding into the message once a new reply exists', async () => {
    const h = await createHarness();
    await h.replies.sendMessage(CHAT, 'hello');
    (await h.chat.nextRequest()).end('failed', 'upstream down');
    await h.replies.whenIdle();
    const user = userItems(h)[0]!;
    await h.replies.retryMessage(CHAT, replyItems(h)[0]!.id);
    await h.chat.nextRequest();
    const fresh = replyItems(h)[1]!;
    expect(fresh).toMatchObject({ parentTurnId: user.turnId, generation: { status: 'streaming' } });
    expect(shownIds(h)).toEqual([
      [user.id, null],
      [fresh.id, null],
    ]);
  });

  it('"Not saved" only queues the save again: no reply is requested', async () => {
    const h = await createHarness();
    await exchange(h, 'hello', 'hi');
    const user = userItems(h)[0]!;
    h.board.updateItem(user.id, { lifecycle: 'failed' });
    expect(await h.replies.retryMessage(CHAT, user.turnId!)).toBeNull();
    expect(h.item(user.id).lifecycle).toBe('queued');
    expect((await h.storedTurns()).find((turn) => turn.id === user.turnId)?.lifecycle).toBe('queued');
    expect(h.chat.requests).toHaveLength(1);
    expect(await h.auditActions()).toContain('message-retried');
  });
});

describe('after a restart', () => {
  it.each([
    { name: 'stored turns', stored: true },
    { name: 'a thread the board holds but the store does not', stored: false },
  ])('the first message follows the thread, and the reply sees it: $name', async ({ stored }) => {
    const first = storedPair('t1', 1, null, 'How was the night?', 'Restless.');
    const h = await createHarness({ items: first.items, turns: stored ? first.turns : [] });
    await h.replies.sendMessage(CHAT, 'And today?');
    const request = await h.chat.nextRequest();
    expect(userItems(h).at(-1)?.parentTurnId).toBe('t1-a');
    expect(request.request.messages.map((message) => message.role)).toEqual(['user', 'assistant', 'user']);
  });

  it('a reply left pending or streaming becomes stopped when its conversation opens, keeping its text', async () => {
    const pair = storedPair('t1', 1, null, 'How was the night?', 'Rest');
    const streaming = { status: 'streaming' as const, startedAt: '2026-02-01T00:00:00.000Z' };
    pair.items[1] = { ...pair.items[1]!, generation: streaming };
    pair.turns[1] = { ...pair.turns[1]!, generation: streaming };
    const h = await createHarness({ items: pair.items, turns: pair.turns });
    h.replies.openConversation(CHAT);
    await h.settle();
    expect(h.item('t1-a')).toMatchObject({ content: 'Rest', generation: { status: 'stopped', reason: INTERRUPTED_REASON, completedAt: expect.any(String) } });
    expect((await h.storedTurns()).find((turn) => turn.id === 't1-a')?.generation?.status).toBe('stopped');
  });

  it('a reply whose final write landed before the board was saved shows that write when its conversation opens', async () => {
    const pair = storedPair('t1', 1, null, 'How was the night?', 'Restless, woke twice.');
    const final = pair.turns[1]!;
    pair.items[1] = { ...pair.items[1]!, content: '', blocks: [{ id: 't1-a-b', type: 'text', text: '' }], generation: { status: 'streaming', startedAt: final.generation!.startedAt } };
    const h = await createHarness({ items: pair.items, turns: pair.turns });
    h.replies.openConversation(CHAT);
    await h.settle();
    expect(h.item('t1-a')).toMatchObject({ content: 'Restless, woke twice.', blocks: final.blocks, generation: final.generation });
    expect((await h.storedTurns()).find((turn) => turn.id === 't1-a')?.generation).toEqual(final.generation);
  });

  it('a reply this page is running is never taken for an interrupted one', async () => {
    const h = await createHarness();
    await h.replies.sendMessage(CHAT, 'hello');
    await h.chat.nextRequest();
    h.replies.forgetConversation(CHAT);
    h.replies.openConversation(CHAT);
    expect(replyItems(h)[0]?.generation?.status).toBe('streaming');
  });
});

describe('editing a message that holds a mention', () => {
  it('composes its text and mentions again from the new text and keeps its attachment', async () => {
    const scan: MediaRef = { id: 'scan', type: 'image', url: 'blob:scan', name: 'scan.png', detail: 'a scan', origin: 'local' };
    const h = await createHarness();
    await h.replies.sendMessage(CHAT, 'ask @Mara about sleep', { attachments: [scan] });
    (await h.chat.nextRequest()).complete();
    await h.replies.whenIdle();
    const user = userItems(h)[0]!;

    await h.replies.editAndResend(CHAT, user.turnId!, 'ask @Mara Lindqvist about @Dr. Vexom');
    const request = await h.chat.nextRequest();
    const shape = (blocks: readonly { type: string; text?: string; participantId?: string; id: string }[] = []) =>
      blocks.map((block) => block.text ?? block.participantId ?? block.id);
    const expected = ['ask ', PATIENT, ' about ', 'p-doctor', `${user.turnId}-media-scan`];
    expect(shape(h.item(user.id).blocks)).toEqual(expected);
    expect(shape((await h.storedTurns()).find((turn) => turn.id === user.turnId)?.blocks)).toEqual(expected);
    expect(request.request.messages.at(-1)?.content).toContain('@p-doctor');
  });
});

describe('saving while a reply streams', () => {
  it('a 20-second reply causes no snapshot save before its final render and one after', async () => {
    const timers = createManualTimers();
    const h = await createHarness({ timers });
    const saved: SnapshotInput[] = [];
    const autosave = createAutosave<SnapshotInput>({
      getItems: () => h.board.getSnapshot().items,
      setItems: (items) => h.board.setItems(items),
      snapshot: () => ({ ...h.board.getSnapshot(), items: h.board.getSnapshot().items }),
      persist: async (snapshot) => (saved.push(structuredClone(snapshot)), h.store.saveSnapshot(snapshot)),
      updateTurnLifecycle: async () => undefined,
      timers,
    });
    connectBoardAutosave(h.board, autosave);
    const settleSaves = async () => {
      while (timers.pending() > 0) {
        timers.advance(700);
        await autosave.idle();
      }
    };

    await h.replies.sendMessage(CHAT, 'tell me a long story');
    const request = await h.chat.nextRequest();
    await settleSaves();
    const beforeStreaming = saved.length;
    for (let tick = 0; tick < 200; tick += 1) {
      request.delta(`word${tick} `);
      h.frames.flush();
      timers.advance(100);
      await autosave.idle();
    }
    expect(saved.length).toBe(beforeStreaming);
    expect(h.replies.streaming.get(replyItems(h)[0]!.id)?.content).toContain('word199');

    request.complete();
    await h.replies.whenIdle();
    await settleSaves();
    expect(saved.length).toBe(beforeStreaming + 1);
    expect(saved.at(-1)?.items.find((item) => item.authorRole === 'assistant')?.content).toMatch(/^word0 .* word199$/);
  });
});

describe('the reply audit', () => {
  it.each([
    { name: 'while the final write is still under way', write: 'hangs' },
    { name: 'when the final write fails', write: 'fails' },
  ] as const)('is recorded as soon as the outcome arrives, $name', async ({ write }) => {
    const h = await createHarness({
      wrapStore: (store) => ({
        ...store,
        updateTurn: (turn) =>
          turn.authorRole !== 'assistant'
            ? store.updateTurn(turn)
            : write === 'hangs'
              ? new Promise<void>(() => undefined)
              : Promise.reject(new Error('disk full')),
      }),
    });
    await h.replies.sendMessage(CHAT, 'hello');
    const request = await h.chat.nextRequest();
    request.delta('Hi');
    request.complete();
    await h.settle();
    const events = await h.store.listAuditEvents();
    expect(events.map((event) => [event.action, event.details?.status])).toEqual([['assistant-turn-served', 'complete']]);
    if (write === 'fails') {
      await h.replies.whenIdle();
      expect(replyItems(h)[0]).toMatchObject({ content: 'Hi', generation: { status: 'failed', reason: 'disk full' } });
    }
  });

  it('a prompt cut down to the budget logs how many messages were dropped and says so in the audit', async () => {
    const long = 'x'.repeat(8000);
    const pairs = Array.from({ length: 8 }, (_, i) => storedPair(`t${i}`, i * 2 + 1, i === 0 ? null : `t${i - 1}-a`, long, long));
    const h = await createHarness({ items: pairs.flatMap((pair) => pair.items), turns: pairs.flatMap((pair) => pair.turns) });
    await h.replies.sendMessage(CHAT, 'summarise');
    const request = await h.chat.nextRequest();
    const sent = request.request.messages.length;
    expect(h.warnings).toEqual([`[pocketparley] context trimmed: ${17 - sent} message(s) dropped`]);
    request.complete();
    await h.replies.whenIdle();
    const [event] = await h.store.listAuditEvents();
    expect(event?.details?.contextTrimmed).toBe(true);
  });
});

describe('deleting a conversation', () => {
  it('is refused while its reply runs, and allowed once it has ended', async () => {
    const h = await createHarness();
    await h.replies.sendMessage(CHAT, 'hello');
    const request = await h.chat.nextRequest();
    expect(h.board.deleteConversation(CHAT)).toBe(false);
    request.complete();
    await h.replies.whenIdle();
    expect(h.board.deleteConversation(CHAT)).toBe(true);
  });
});
