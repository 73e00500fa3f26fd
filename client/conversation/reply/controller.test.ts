import { describe, expect, it } from 'vitest';
import { createChatStreamClient } from '../stream/stream.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { conversationDisplay, faultNotice } from './failures.ts';
import { CHAT, PATIENT, T0, createHarness, exchange, replyItems, type Harness } from './harness.test-support.ts';
import { SAVE_FAILED_REASON, STOPPED_BEFORE_REQUEST_REASON } from './reply-run.ts';

const userItems = (harness: Harness) => harness.items().filter((item) => item.authorRole === 'patient');
const lastMessage = (request: { request: { messages: { content: string }[] } }) => request.request.messages.at(-1)?.content ?? '';

/** A promise the test resolves by hand, for a store call that should wait. */
function gate() {
  let open: () => void = () => undefined;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { opened, open };
}

describe('sending a message', () => {
  it('stores the user turn, streams into the streaming store only, and writes the reply once it ends', async () => {
    const h = await createHarness();
    expect(await h.replies.sendMessage(CHAT, '  How did Mara Lindqvist sleep?  ')).toBeNull();
    const request = await h.chat.nextRequest();

    const [user] = userItems(h);
    expect(user).toMatchObject({ content: 'How did Mara Lindqvist sleep?', lifecycle: 'queued', actorId: PATIENT, parentTurnId: null });
    expect((await h.storedTurns()).map((turn) => turn.authorRole)).toEqual(['patient', 'assistant']);
    // The name never leaves the device; the persona's preamble goes in front of the message.
    expect(lastMessage(request)).toContain('[Persona preferences');
    expect(lastMessage(request)).not.toContain('Mara');
    expect(request.request).toMatchObject({ modelId: 'gemini_eu', requestId: `req-${T0.toString(36)}` });
    expect(request.options.headers).toEqual({ 'x-halvera-experience': 'rovora' });

    const [reply] = replyItems(h);
    expect(reply).toMatchObject({ generation: { status: 'streaming' }, parentTurnId: user!.turnId, content: '' });
    // The participant's safe identifier stands in for the name, and the reply is read back through it.
    expect(lastMessage(request)).toContain('How did SYN-1 sleep?');
    request.delta('SYN-1 slept ');
    request.delta('badly');
    expect(h.replies.streaming.get(reply!.id)).toBeNull();
    h.frames.flush();
    // The last word may still grow: the frame stops before it, and the board has not moved.
    expect(h.replies.streaming.get(reply!.id)?.content).toBe('Mara Lindqvist slept');
    expect(h.item(reply!.id).content).toBe('');

    request.complete({ servedModel: 'gemini-x', provider: 'eden', requestId: 'svc-1', usage: { outputTokens: 3 } });
    await h.replies.whenIdle();
    expect(h.replies.streaming.get(reply!.id)).toBeNull();
    expect(h.item(reply!.id)).toMatchObject({
      content: 'Mara Lindqvist slept badly',
      lifecycle: 'stored',
      generation: { status: 'complete', completedAt: expect.any(String) },
    });
    const stored = (await h.storedTurns()).find((turn) => turn.id === reply!.id);
    expect(stored).toMatchObject({
      lifecycle: 'stored',
      servedModel: { modelId: 'gemini_eu', servedModel: 'gemini-x', provider: 'eden', requestId: 'svc-1' },
      usage: { outputTokens: 3 },
    });
    const [audit] = await h.store.listAuditEvents();
    expect(audit).toMatchObject({
      id: `audit-${reply!.id}`,
      action: 'assistant-turn-served',
      targetId: reply!.id,
      details: { status: 'complete', requestedModel: 'gemini_eu', servedModel: 'gemini-x', provider: 'eden', requestId: 'svc-1', redactions: 1, contextTrimmed: false, inquiriesIssued: 0, inquiriesMalformed: 0 },
    });
    expect(h.replies.isAnyReplyActive()).toBe(false);
  });

  it.each([
    { name: 'blank text without attachments', text: '   ', options: {}, expected: 'empty' },
    { name: 'while an attachment is being prepared', text: 'hi', options: {}, busy: true, expected: 'busy' },
  ] as const)('does nothing for $name', async ({ text, options, expected, ...rest }) => {
    const h = await createHarness();
    h.replies.attachSurface({ isComposerBusy: () => 'busy' in rest });
    expect(await h.replies.sendMessage(CHAT, text, options)).toBe(expected);
    expect(h.items()).toEqual([]);
  });

  it('queues a message sent while the previous one is still being placed, and sends it once placed', async () => {
    const h = await createHarness();
    let placing: string | null = 'turn-being-placed';
    const cleared: string[] = [];
    h.replies.attachSurface({ placingTurnId: () => placing, clearComposer: (id) => cleared.push(id) });
    expect(await h.replies.sendMessage(CHAT, 'second thought')).toBe('queued');
    expect(h.replies.getSnapshot().pendingSendCounts).toEqual({ [CHAT]: 1 });
    expect([h.items(), cleared]).toEqual([[], [CHAT]]);
    placing = null;
    h.replies.placementSettled(CHAT);
    await h.settle();
    expect(userItems(h).map((item) => item.content)).toEqual(['second thought']);
    expect(h.replies.getSnapshot().pendingSendCounts).toEqual({});
  });

  it('sets aside the pending questions of earlier replies, written back and audited', async () => {
    const inquiry = {
      id: 'consent',
      turnId: 'a0',
      issuedAt: '2026-01-01T00:00:00.000Z',
      state: 'pending' as const,
      kind: 'permission' as const,
      prompt: 'May I look at the sleep diary?',
      acceptLabel: 'Allow',
      declineLabel: 'Decline',
      tone: 'default' as const,
      reversible: true as const,
    };
    const asked = textItem('a0', {
      turnId: 'a0',
      authorRole: 'assistant',
      sequence: 1,
      generation: { status: 'complete', startedAt: '2026-01-01T00:00:00.000Z' },
      blocks: [{ id: 'consent', type: 'inquiry', inquiry }],
    });
    const h = await createHarness({ items: [asked] });
    await h.replies.sendMessage(CHAT, 'Let us talk about something else');
    await h.chat.nextRequest();
    const block = h.item('a0').blocks?.[0];
    expect(block?.type === 'inquiry' && [block.inquiry.state, block.inquiry.decidedBy]).toEqual(['superseded', PATIENT]);
    const [event] = await h.store.listAuditEvents();
    expect(event).toMatchObject({ action: 'inquiry-dismissed', actorId: PATIENT, targetId: 'consent', details: { reason: 'superseded-by-free-text' } });
  });

  it('chains turns: the next message follows the reply before it', async () => {
    const h = await createHarness();
    await exchange(h, 'first', 'answer one');
    await h.replies.sendMessage(CHAT, 'second');
    const request = await h.chat.nextRequest();
    const [, reply] = [userItems(h)[0], replyItems(h)[0]];
    expect(userItems(h)[1]?.parentTurnId).toBe(reply!.turnId);
    expect(request.request.messages.map((message) => message.role)).toEqual(['user', 'assistant', 'user']);
  });
});

describe('stopping', () => {
  it('after three deltas keeps their text and ends as stopped by the user', async () => {
    const h = await createHarness();
    await h.replies.sendMessage(CHAT, 'tell me');
    const request = await h.chat.nextRequest();
    for (const piece of ['One ', 'two ', 'three ']) request.delta(piece);
    h.replies.stopReply(CHAT);
    await h.replies.whenIdle();
    const [reply] = replyItems(h);
    expect(reply).toMatchObject({ content: 'One two three', lifecycle: 'stored', generation: { status: 'stopped', reason: 'Stopped by user' } });
    expect(userItems(h)[0]?.lifecycle).toBe('queued');
    expect(await h.auditActions()).toEqual(['assistant-turn-stopped']);
  });

  it.each([
    { name: 'while the message is still being saved', at: 'save' },
    { name: 'while the conversation is being read for the prompt', at: 'load' },
  ] as const)('$name sends nothing and keeps the stop in the store', async ({ at }) => {
    const wait = gate();
    const placement: string[] = [];
    const h = await createHarness({
      wrapStore: (store) =>
        at === 'load' ? { ...store, loadWorkspace: async (id) => (await wait.opened, store.loadWorkspace(id)) } : store,
    });
    await h.replies.sendMessage(CHAT, 'never mind');
    const placing = userItems(h)[0]!.turnId!;
    h.replies.attachSurface({
      placingTurnId: () => placing,
      endPlacement: (_id, turnId) => placement.push(`end ${turnId}`),
      followNewest: (_id, follow) => placement.push(`follow ${follow}`),
    });
    if (at === 'load') await h.settle();
    h.replies.stopReply(CHAT);
    expect(placement).toEqual(['follow false', `end ${placing}`]);
    wait.open();
    await h.replies.whenIdle();

    expect(h.chat.requests).toHaveLength(0);
    const [user] = userItems(h);
    const [reply] = replyItems(h);
    expect(user?.lifecycle).toBe('cancelled');
    expect(reply).toMatchObject({ lifecycle: 'cancelled', generation: { status: 'stopped', reason: STOPPED_BEFORE_REQUEST_REASON } });
    const stored = await h.storedTurns();
    expect(stored.find((turn) => turn.id === user!.turnId)?.lifecycle).toBe('cancelled');
    expect(stored.find((turn) => turn.id === reply!.id)).toMatchObject({
      lifecycle: 'cancelled',
      generation: { status: 'stopped', reason: STOPPED_BEFORE_REQUEST_REASON },
    });
    const notice = conversationDisplay(h.items()).find((object) => object.id === user!.id)?.conversationSendFault;
    expect(notice?.status).toBe('stopped');
    expect(faultNotice(notice!.status as 'stopped').action).toBeNull();
  });
});

describe('failures', () => {
  it('a 429 from the service fails the reply, which folds into the message as "Failed to send"', async () => {
    const fetch429 = async () => new Response('slow down', { status: 429, statusText: 'Too Many Requests' });
    const h = await createHarness({ chat: createChatStreamClient(fetch429) });
    await h.replies.sendMessage(CHAT, 'hello');
    await h.replies.whenIdle();
    const [reply] = replyItems(h);
    expect(reply?.generation).toMatchObject({ status: 'failed', reason: 'HTTP 429 Too Many Requests' });

    const shown = conversationDisplay(h.items());
    expect(shown.map((object) => object.id)).toEqual([userItems(h)[0]!.id]);
    const fault = shown[0]!.conversationSendFault!;
    expect(fault).toEqual({ status: 'failed', reason: 'HTTP 429 Too Many Requests', retryTurnId: reply!.id });
    expect(faultNotice('failed', fault.reason)).toEqual({ label: 'Message failed to send', text: 'Failed to send', action: 'Try again' });
  });

  it('of two failed replies only the newer keeps its notice', async () => {
    const h = await createHarness();
    for (const text of ['first', 'second']) {
      await h.replies.sendMessage(CHAT, text);
      (await h.chat.nextRequest()).end('failed', 'upstream down');
      await h.replies.whenIdle();
      h.clock.now += 1000;
    }
    const faults = conversationDisplay(h.items())
      .filter((object) => object.conversationSendFault)
      .map((object) => [object.content, object.conversationFaultSuppressed === true]);
    expect(faults).toEqual([
      ['first', true],
      ['second', false],
    ]);
  });

  it('an exception after the prompt started is logged and fails the reply, in the store too', async () => {
    let calls = 0;
    const h = await createHarness({
      wrapStore: (store) => ({
        ...store,
        loadWorkspace: async (id) => {
          calls += 1;
          if (calls === 1) throw new Error('database went away');
          return store.loadWorkspace(id);
        },
      }),
    });
    await h.replies.sendMessage(CHAT, 'hello');
    await h.replies.whenIdle();
    const [reply] = replyItems(h);
    expect(reply).toMatchObject({ lifecycle: 'stored', generation: { status: 'failed', reason: 'database went away' } });
    expect(h.errors).toEqual(['[pocketparley] assistant reply failed']);
    expect((await h.storedTurns()).find((turn) => turn.id === reply!.id)?.generation?.status).toBe('failed');
  });

  it('a message whose save fails is marked failed and its reply never sent', async () => {
    const h = await createHarness({
      wrapStore: (store) => ({ ...store, appendTurn: async () => Promise.reject(new Error('quota')) }),
    });
    await h.replies.sendMessage(CHAT, 'hello');
    await h.replies.whenIdle();
    expect(userItems(h)[0]?.lifecycle).toBe('failed');
    expect(replyItems(h)[0]).toMatchObject({ lifecycle: 'failed', generation: { status: 'failed', reason: SAVE_FAILED_REASON } });
    expect(h.chat.requests).toHaveLength(0);
  });
});

describe('edit, regenerate and supersession', () => {
  it('editing a message mid-thread moves every later turn into recovery and answers the edited text', async () => {
    const h = await createHarness();
    await exchange(h, 'first question', 'first answer');
    await exchange(h, 'second question', 'second answer');
    const first = userItems(h)[0]!;

    expect(await h.replies.editAndResend(CHAT, first.turnId!, 'first question, reworded')).toBeNull();
    const request = await h.chat.nextRequest();
    expect(lastMessage(request).endsWith('first question, reworded')).toBe(true);
    expect(request.request.messages.filter((message) => message.role === 'user')).toHaveLength(1);

    const later = h.items().filter((item) => item.sequence! > first.sequence! && item.generation?.status !== 'streaming');
    expect(later.map((item) => [item.content, item.blocks?.map((block) => (block.type === 'tombstone' ? block.originalLabel : block.type))])).toEqual([
      ['first answer', ['Answer']],
      ['second question', ['Message']],
      ['second answer', ['Answer']],
    ]);
    request.complete();
    await h.replies.whenIdle();
    const stored = await h.storedTurns();
    expect(stored.find((turn) => turn.id === later[1]!.turnId)?.blocks.map((block) => block.type)).toEqual(['tombstone']);
    expect(stored.find((turn) => turn.id === first.turnId)).toMatchObject({ lifecycle: 'stored', editedAt: expect.any(String) });
    const actions = await h.auditActions();
    expect(actions.filter((action) => action === 'turn-superseded')).toHaveLength(3);
    expect(actions).toContain('turn-edited');
  });

  it('regenerating a reply whose parent is unknown answers the nearest earlier message, stored first', async () => {
    const user = textItem('note-1', { authorRole: 'patient', content: 'Is melatonin safe?', sequence: 1 });
    const reply = textItem('turn-assistant-old', {
      turnId: 'turn-assistant-old',
      authorRole: 'assistant',
      parentTurnId: 'turn-gone',
      sequence: 2,
      content: 'Usually.',
      blocks: [{ id: 'b', type: 'text', text: 'Usually.' }],
      generation: { status: 'complete', startedAt: '2026-01-01T00:00:00.000Z' },
    });
    const h = await createHarness({ items: [user, reply] });

    expect(await h.replies.regenerateReply(CHAT, 'turn-assistant-old')).toBeNull();
    const request = await h.chat.nextRequest();
    expect(lastMessage(request).endsWith('Is melatonin safe?')).toBe(true);
    expect((await h.storedTurns()).find((turn) => turn.id === 'note-1')).toMatchObject({
      authorRole: 'patient',
      blocks: [{ id: 'note-1-text-0', type: 'text', text: 'Is melatonin safe?' }],
    });
    expect(h.item('turn-assistant-old').blocks?.map((block) => block.type)).toEqual(['tombstone']);
    expect(replyItems(h).at(-1)?.parentTurnId).toBe('note-1');
  });

  it.each([
    { name: 'edit', run: (h: Harness, ids: Ids) => h.replies.editAndResend(CHAT, ids.user, 'changed') },
    { name: 'regenerate', run: (h: Harness, ids: Ids) => h.replies.regenerateReply(CHAT, ids.reply) },
    { name: 'try again', run: (h: Harness, ids: Ids) => h.replies.retryMessage(CHAT, ids.failed) },
    {
      name: 'an inquiry answer',
      run: async (h: Harness) => ((await h.replies.answerInquiry('consent', { kind: 'accept', scope: 'once' })).kind === 'refused' ? 'reply-active' : null),
    },
  ])('$name is refused while any reply runs', async ({ run }) => {
    const h = await createHarness();
    await exchange(h, 'first', 'answer');
    await h.replies.sendMessage(CHAT, 'doomed');
    (await h.chat.nextRequest()).end('failed', 'down');
    await h.replies.whenIdle();
    const ids = { user: userItems(h)[0]!.turnId!, reply: replyItems(h)[0]!.id, failed: replyItems(h)[1]!.id };
    await h.replies.sendMessage('chat-b', 'elsewhere');
    await h.chat.nextRequest();
    const before = h.items();
    expect(await run(h, ids)).toBe('reply-active');
    expect(h.items()).toEqual(before);
  });
});

describe('the temporary conversation', () => {
  it('cleared while a reply streams: the reply is abandoned and touches nothing afterwards', async () => {
    const h = await createHarness();
    await h.replies.sendMessage('chat-incognito', 'a private question');
    const request = await h.chat.nextRequest();
    request.delta('Partly ');
    const reply = replyItems(h, 'chat-incognito')[0]!;
    const before = h.item(reply.id);
    const writes: string[] = [];
    const original = h.temporaryStore.updateTurn;
    h.temporaryStore.updateTurn = async (turn) => (writes.push(turn.id), original(turn));

    await h.temporary.clear();
    h.frames.flush();
    await h.replies.whenIdle();
    expect(request.options.signal?.aborted).toBe(true);
    expect(h.item(reply.id)).toBe(before);
    expect(writes).toEqual([]);
    expect(h.replies.streaming.get(reply.id)).toBeNull();
    expect(await h.temporaryStore.listAuditEvents()).toEqual([]);
  });
});

interface Ids {
  user: string;
  reply: string;
  failed: string;
}

function textItem(id: string, fields: Partial<VerevuruzItem>): VerevuruzItem {
  return { id, workspaceId: CHAT, type: 'text', name: '', title: '', content: '', description: '', createdAt: '2026-01-01T00:00:00.000Z', ...fields };
}

