import { describe, expect, it } from 'vitest';
import { answerInquiry, supersedePendingInquiries, type InquiryFlowDeps, type InquiryStore } from './answer.ts';
import { createReplyParser } from './parse.ts';
import type { Inquiry } from '../../model/inquiry.ts';
import type { VerevuruzItem, Workspace } from '../../model/workspace.ts';
import type { Block, Turn } from '../../model/turn.ts';
import { createLastTurnByConversation, createTurnSequencer } from '../turns/ordering.ts';
import { createMemoryAdapter } from '../../store/memory-adapter.ts';
import type { AuditEvent } from '../../model/audit.ts';

const start = Date.UTC(2025, 3, 1, 12, 0, 0);
const workspaceId = 'chat-m1';
const patientId = 'participant-patient-m1';

const conversation: Workspace = {
  id: workspaceId,
  name: 'Check-in',
  color: '#000',
  kind: 'conversation',
  participants: [
    { id: 'participant-clinician-chat-m1', workspaceId, canonicalName: 'Dr. Vexom', role: 'clinician', safeIdentifier: 'CARE TEAM' },
    { id: patientId, workspaceId, canonicalName: 'New synthetic patient', role: 'patient', safeIdentifier: 'SYNTHETIC' },
  ],
};

const fence = (json: unknown) => `\`\`\`parley:inquiry\n${JSON.stringify(json)}\n\`\`\``;
const replyText = [
  'Two things.',
  fence({ kind: 'permission', id: 'consent', prompt: 'May I draft a letter?', expiresInSeconds: 60 }),
  fence({
    kind: 'set',
    id: 'intake',
    questions: [
      { kind: 'single', prompt: 'Sleep?', options: [{ label: 'Good' }, { label: 'Poor' }] },
      { kind: 'text', prompt: 'Notes?' },
    ],
  }),
].join('\n');

/** The conversation as the reply flow leaves it: a stored user turn and a completed reply with two inquiries. */
async function setup(options: { status?: 'complete' | 'failed'; workspace?: Workspace; failAppend?: boolean } = {}) {
  let clock = start;
  const adapter = createMemoryAdapter({ clock: { now: () => clock }, random: () => 0.5 });
  const events: AuditEvent[] = [];
  // A fake of one fault only: the store refusing the answer turn.
  const store: InquiryStore = {
    loadWorkspace: (id) => adapter.loadWorkspace(id),
    updateTurn: (turn) => adapter.updateTurn(turn),
    appendTurn: (turn) => (options.failAppend ? Promise.reject(new Error('quota exceeded')) : adapter.appendTurn(turn)),
    recordAuditEvent: async (event) => {
      events.push(event);
      await adapter.recordAuditEvent(event);
    },
  };
  const parsed = createReplyParser().parse('turn-assistant-1', replyText, { now: start, terminal: true });
  const userTurn: Turn = {
    id: 'turn-local-1',
    workspaceId,
    authorId: patientId,
    authorRole: 'patient',
    parentTurnId: null,
    sequence: 1,
    lifecycle: 'stored',
    createdAt: new Date(start - 2000).toISOString(),
    blocks: [{ id: 'b1', type: 'text', text: 'How is she?' }],
  };
  const reply: Turn = {
    id: 'turn-assistant-1',
    workspaceId,
    authorId: 'assistant',
    authorRole: 'assistant',
    parentTurnId: 'turn-local-1',
    sequence: 2,
    lifecycle: 'stored',
    generation: { status: options.status ?? 'complete', startedAt: new Date(start - 1000).toISOString(), completedAt: new Date(start).toISOString() },
    createdAt: new Date(start - 1000).toISOString(),
    requestedModelId: 'gemini_eu',
    blocks: parsed.blocks,
    servedModel: { modelId: 'gemini_eu', servedModel: 'gemini-2.5', provider: 'eden', receivedAt: new Date(start).toISOString() },
    usage: { inputTokens: 12, outputTokens: 40 },
  };
  await adapter.appendTurn(userTurn);
  await adapter.appendTurn(reply);
  const itemOf = (turn: Turn): VerevuruzItem => ({
    id: turn.id,
    workspaceId,
    type: 'text',
    name: '',
    title: '',
    content: '',
    description: '',
    createdAt: turn.createdAt,
    turnId: turn.id,
    actorId: turn.authorId,
    authorRole: turn.authorRole,
    parentTurnId: turn.parentTurnId,
    sequence: turn.sequence,
    lifecycle: turn.lifecycle,
    ...(turn.generation ? { generation: turn.generation } : {}),
    blocks: turn.blocks,
  });
  let items: VerevuruzItem[] = [itemOf(userTurn), itemOf(reply)];
  let activeReplies = 0;
  const requested: { turn: Turn; modelId: string }[] = [];
  const failed: string[] = [];
  const followed: string[] = [];
  const templates: { inquiryId: string; disposition: string }[] = [];
  const lastTurn = createLastTurnByConversation();
  const deps: InquiryFlowDeps = {
    now: () => clock,
    randomUUID: () => `uuid-${events.length + 1}`,
    isAnyReplyActive: () => activeReplies > 0,
    getItems: () => items,
    setItemBlocks: (itemId, blocks) => {
      items = items.map((item) => (item.id === itemId ? { ...item, blocks } : item));
    },
    workspace: (id) => (id === workspaceId ? (options.workspace ?? conversation) : null),
    modelOf: () => 'claude_eu',
    storeFor: () => store,
    sequencer: createTurnSequencer(),
    lastTurn,
    addTurnItem: (turn) => {
      items = [...items, itemOf(turn)];
    },
    markTurnFailed: (turnId) => void failed.push(turnId),
    followNewestTurn: (id) => void followed.push(id),
    requestAssistantReply: (turn, modelId) => void requested.push({ turn, modelId }),
    template: {
      isTemplateOffer: (id) => id === 'intake',
      finish: (inquiryId, answer) => void templates.push({ inquiryId, disposition: answer.disposition }),
    },
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const storedReply = async () => (await adapter.loadWorkspace(workspaceId)).turns.find((turn) => turn.id === 'turn-assistant-1')!;
  const inquiryOn = (blocks: readonly Block[] | undefined, id: string) =>
    (blocks ?? []).flatMap((block) => (block.type === 'inquiry' && block.inquiry.id === id ? [block.inquiry] : []))[0] as Inquiry;
  return {
    deps,
    adapter,
    events,
    requested,
    failed,
    followed,
    templates,
    lastTurn,
    settle,
    storedReply,
    inquiryOn,
    items: () => items,
    setActiveReplies: (n: number) => (activeReplies = n),
    advance: (ms: number) => (clock += ms),
  };
}

describe('answering an inquiry', () => {
  it('an accepted permission is written back, audited, and answered in a turn of its own that asks for a reply', async () => {
    const s = await setup();
    s.advance(5000);
    const outcome = await answerInquiry(s.deps, 'consent', { kind: 'accept', scope: 'always' });
    expect(outcome.kind).toBe('answered');
    if (outcome.kind !== 'answered') return;
    expect(await outcome.stored).toBe(true);
    await s.settle();

    const decidedAt = new Date(start + 5000).toISOString();
    expect(s.inquiryOn(s.items()[1]!.blocks, 'consent')).toMatchObject({ state: 'answered', decidedBy: patientId, decidedAt });
    const stored = await s.storedReply();
    expect(s.inquiryOn(stored.blocks, 'consent').state).toBe('answered');
    // The stored turn keeps what only the store holds.
    expect(stored).toMatchObject({ editedAt: decidedAt, usage: { inputTokens: 12, outputTokens: 40 }, servedModel: { provider: 'eden' } });

    expect(s.events).toEqual([
      expect.objectContaining({ action: 'inquiry-answered', actorId: patientId, targetId: 'consent', details: { disposition: 'accepted' } }),
    ]);
    const turnId = `turn-inquiry-answer-${(start + 5000).toString(36)}`;
    expect(outcome.answerTurn).toEqual({
      id: turnId,
      workspaceId,
      authorId: patientId,
      authorRole: 'patient',
      parentTurnId: 'turn-assistant-1',
      sequence: 3,
      lifecycle: 'queued',
      createdAt: decidedAt,
      requestedModelId: 'claude_eu',
      blocks: [{ id: `${turnId}-answer-0`, type: 'inquiry-answer', answer: expect.objectContaining({ disposition: 'accepted', scope: 'always' }) }],
    });
    expect((await s.adapter.loadWorkspace(workspaceId)).turns.map((turn) => turn.id)).toContain(turnId);
    expect(s.lastTurn.get(workspaceId)).toBe(turnId);
    expect(s.followed).toEqual([workspaceId]);
    expect(s.requested).toEqual([{ turn: outcome.answerTurn, modelId: 'claude_eu' }]);
    expect(s.templates).toEqual([]);
  });

  it('an answered template offer hands its answers to the template flow', async () => {
    const s = await setup();
    await answerInquiry(s.deps, 'intake', { kind: 'answer', answers: [{ questionId: 'q-1', selected: [{ optionId: 'opt-2' }] }] });
    expect(s.templates).toEqual([{ inquiryId: 'intake', disposition: 'answered' }]);
  });

  it.each([
    ['a set with every question skipped', 'intake', { kind: 'answer' as const, answers: [] }, 'inquiry-dismissed', { reason: 'dismissed' }],
    ['"Not now" on a set', 'intake', { kind: 'dismiss' as const }, 'inquiry-dismissed', { reason: 'dismissed' }],
  ])('%s is audited as dismissed and adds no turn', async (_name, id, decision, action, details) => {
    const s = await setup();
    const outcome = await answerInquiry(s.deps, id, decision);
    expect(outcome.kind).toBe('settled');
    await s.settle();
    expect(s.events).toEqual([expect.objectContaining({ action, targetId: id, details })]);
    expect(s.items()).toHaveLength(2);
    expect(s.requested).toEqual([]);
    expect(s.templates).toEqual([]);
    expect(s.inquiryOn((await s.storedReply()).blocks, id).state).toBe('dismissed');
  });

  it('accepting after expiry records the expiry and adds no answer turn', async () => {
    const s = await setup();
    s.advance(60_000);
    const outcome = await answerInquiry(s.deps, 'consent', { kind: 'accept', scope: 'once' });
    expect(outcome).toMatchObject({ kind: 'settled', inquiry: { state: 'expired' }, answer: null });
    await s.settle();
    expect(s.events).toEqual([expect.objectContaining({ action: 'inquiry-dismissed', details: { reason: 'expired' } })]);
    expect(s.requested).toEqual([]);
  });

  it('a refused answer turn is marked failed and asks for no reply', async () => {
    const s = await setup({ failAppend: true });
    const outcome = await answerInquiry(s.deps, 'consent', { kind: 'decline' });
    expect(outcome.kind === 'answered' && (await outcome.stored)).toBe(false);
    expect(s.failed).toEqual([outcome.kind === 'answered' ? outcome.answerTurn.id : '']);
    expect(s.requested).toEqual([]);
  });

  it('the temporary conversation stores the answer turn at once; without a patient the local user decides', async () => {
    const temporary: Workspace = { ...conversation, id: workspaceId, ephemeral: true, participants: [] };
    const s = await setup({ workspace: temporary });
    const outcome = await answerInquiry(s.deps, 'consent', { kind: 'decline' });
    expect(outcome).toMatchObject({ kind: 'answered', answerTurn: { lifecycle: 'stored', authorId: 'local-development-user' } });
    await s.settle();
    expect(s.events[0]).toMatchObject({ actorId: 'local-development-user', details: { disposition: 'declined' } });
  });

  it.each([
    ['while any reply is active', { active: true }, 'refused'],
    ['on a reply that did not complete', { status: 'failed' as const }, 'ignored'],
    ['on an unknown inquiry', { id: 'nope' }, 'ignored'],
    ['with a decision that does not fit the kind', { decision: { kind: 'follow-up' as const } }, 'ignored'],
  ])('nothing happens %s', async (_name, { active, status, id, decision }: { active?: boolean; status?: 'failed'; id?: string; decision?: { kind: 'follow-up' } }, kind) => {
    const s = await setup(status ? { status } : {});
    if (active) s.setActiveReplies(1);
    const before = s.items();
    expect(await answerInquiry(s.deps, id ?? 'consent', decision ?? { kind: 'accept', scope: 'once' })).toEqual({ kind });
    await s.settle();
    expect(s.items()).toBe(before);
    expect(s.events).toEqual([]);
  });

  it('an id the model uses again in a later reply is answered there, not hidden by its settled namesake', async () => {
    const s = await setup();
    await supersedePendingInquiries(s.deps, workspaceId);
    const later = createReplyParser().parse('turn-assistant-2', replyText, { now: start, terminal: true });
    const [, firstReply] = s.items();
    const reply: Turn = {
      id: 'turn-assistant-2',
      workspaceId,
      authorId: 'assistant',
      authorRole: 'assistant',
      parentTurnId: 'turn-local-1',
      sequence: 4,
      lifecycle: 'stored',
      generation: firstReply!.generation!,
      createdAt: new Date(start).toISOString(),
      blocks: later.blocks,
    };
    await s.adapter.appendTurn(reply);
    s.deps.addTurnItem(reply);

    const outcome = await answerInquiry(s.deps, 'consent', { kind: 'decline' });
    expect(outcome).toMatchObject({ kind: 'answered', answerTurn: { parentTurnId: 'turn-assistant-2' } });
    expect(s.inquiryOn(s.items()[1]!.blocks, 'consent').state).toBe('superseded');
    expect(s.inquiryOn(s.items()[2]!.blocks, 'consent').state).toBe('declined');
  });

  it('a settled inquiry cannot be decided twice', async () => {
    const s = await setup();
    await answerInquiry(s.deps, 'consent', { kind: 'decline' });
    expect(await answerInquiry(s.deps, 'consent', { kind: 'accept', scope: 'once' })).toEqual({ kind: 'ignored' });
  });
});

describe('superseding by free text', () => {
  it('every pending inquiry of completed replies is set aside, written back and audited, an expired one too', async () => {
    const s = await setup();
    s.advance(60_000);
    const changed = await supersedePendingInquiries(s.deps, workspaceId);
    expect(changed.map((inquiry) => [inquiry.id, inquiry.state])).toEqual([
      ['consent', 'expired'],
      ['intake', 'superseded'],
    ]);
    await s.settle();
    expect(s.events.map((event) => [event.action, event.targetId, event.actorId, event.details])).toEqual([
      ['inquiry-dismissed', 'consent', patientId, { reason: 'superseded-by-free-text' }],
      ['inquiry-dismissed', 'intake', patientId, { reason: 'superseded-by-free-text' }],
    ]);
    const stored = await s.storedReply();
    expect([s.inquiryOn(stored.blocks, 'consent').state, s.inquiryOn(stored.blocks, 'intake').state]).toEqual(['expired', 'superseded']);
    expect(await supersedePendingInquiries(s.deps, workspaceId)).toEqual([]);
  });

  it('leaves replies that did not complete alone', async () => {
    const s = await setup({ status: 'failed' });
    expect(await supersedePendingInquiries(s.deps, workspaceId)).toEqual([]);
  });
});
