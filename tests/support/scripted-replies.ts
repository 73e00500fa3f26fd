// A stand-in for the reply controller in surface suites: it writes turns into the real board the
// way the controller does and streams a reply the suite scripts, chunk by chunk, through a real
// streaming text store. Named a stand-in because the surface suites test the surface, not the
// reply flow; inquiry answers go through the real answer flow.
import type { ReplyController, ReplyControllerState, SendOptions, StreamingRender, StreamingTextStore } from '../../client/conversation/reply/types.ts';
import type { BoardStore } from '../../client/boards/board-store.ts';
import { answerInquiry, type SurfaceDecision } from '../../client/conversation/inquiry/answer.ts';
import { parseReplyText } from '../../client/conversation/inquiry/parse.ts';
import { createLastTurnByConversation, createTurnSequencer } from '../../client/conversation/turns/ordering.ts';
import { assistantTurnId, createUserTurnIdSource, firstTextBlockId, isoTime } from '../../client/model/ids.ts';
import type { VerevuruzItem } from '../../client/model/workspace.ts';
import type { StoreAdapter } from '../../client/store/snapshot.ts';

function streamingStore() {
  const renders = new Map<string, StreamingRender>();
  const listeners = new Map<string, Set<() => void>>();
  const store: StreamingTextStore & { set(render: StreamingRender): void; clear(turnId: string): void } = {
    get: (turnId) => renders.get(turnId) ?? null,
    subscribe(turnId, listener) {
      let set = listeners.get(turnId);
      if (!set) listeners.set(turnId, (set = new Set()));
      set.add(listener);
      return () => void set!.delete(listener);
    },
    set(render) {
      renders.set(render.turnId, render);
      for (const listener of listeners.get(render.turnId) ?? []) listener();
    },
    clear(turnId) {
      renders.delete(turnId);
      for (const listener of listeners.get(turnId) ?? []) listener();
    },
  };
  return store;
}

export interface ScriptedReplies extends ReplyController {
  /** The chunks of the next reply; it streams one chunk per `step()` (or all on `finish()`). */
  script(chunks: string[]): void;
  step(): void;
  finish(): void;
  sent: { conversationId: string; text: string; options?: SendOptions }[];
  edits: { turnId: string; text: string }[];
}

export function createScriptedReplies(board: BoardStore, store: StoreAdapter): ScriptedReplies {
  const ids = createUserTurnIdSource();
  const sequencer = createTurnSequencer();
  const lastTurn = createLastTurnByConversation();
  const streaming = streamingStore();
  const listeners = new Set<() => void>();
  const models = new Map<string, string>();
  let state: ReplyControllerState = { activeReplyIds: [], cancelledTurnIds: [] };
  let chunks: string[] = [];
  let active: { turnId: string; conversationId: string; text: string; index: number } | null = null;
  let clock = Date.parse('2026-05-01T10:00:00.000Z');
  const now = () => (clock += 1000);

  const setState = (next: ReplyControllerState) => {
    state = next;
    for (const listener of listeners) listener();
  };
  const items = () => board.getSnapshot().items;
  const patchItem = (id: string, patch: Partial<VerevuruzItem>) => board.setItems(items().map((item) => (item.id === id ? { ...item, ...patch } : item)));

  const render = (final: boolean) => {
    if (!active) return;
    const parsed = parseReplyText(active.turnId, active.text, { now: clock, terminal: final });
    if (final) {
      patchItem(active.turnId, {
        content: parsed.visibleText,
        blocks: parsed.blocks,
        lifecycle: 'stored',
        generation: { status: 'complete', startedAt: isoTime(clock), completedAt: isoTime(now()) },
      });
      streaming.clear(active.turnId);
      active = null;
      setState({ ...state, activeReplyIds: [] });
      return;
    }
    streaming.set({ turnId: active.turnId, content: parsed.visibleText, blocks: parsed.blocks });
  };

  const controller: ScriptedReplies = {
    sent: [],
    edits: [],
    script(next) {
      chunks = [...next];
    },
    step() {
      if (!active) return;
      if (active.index === 0) patchItem(active.turnId, { generation: { status: 'streaming', startedAt: isoTime(clock) } });
      const chunk = chunks[active.index];
      if (chunk === undefined) return render(true);
      active.text += chunk;
      active.index += 1;
      render(false);
    },
    finish() {
      while (active && active.index < chunks.length) controller.step();
      render(true);
    },
    async sendMessage(conversationId, text, options) {
      controller.sent.push({ conversationId, text, ...(options ? { options } : {}) });
      const t = now();
      const conversation = items().filter((item) => item.workspaceId === conversationId);
      const userId = ids.next(t);
      const user: VerevuruzItem = {
        id: userId,
        turnId: userId,
        workspaceId: conversationId,
        type: 'text',
        name: 'Message',
        title: 'Message',
        content: text.trim(),
        description: '',
        createdAt: isoTime(t),
        authorRole: 'patient',
        actorId: 'local-development-user',
        parentTurnId: lastTurn.get(conversationId),
        sequence: sequencer.nextUserSequence(conversationId, conversation),
        lifecycle: 'stored',
        blocks: [{ id: `${userId}-b`, type: 'text', text: text.trim() }],
      };
      const replyId = assistantTurnId(now());
      const reply: VerevuruzItem = {
        id: replyId,
        turnId: replyId,
        workspaceId: conversationId,
        type: 'text',
        name: 'Reply',
        title: 'Reply',
        content: '',
        description: '',
        createdAt: isoTime(clock),
        authorRole: 'assistant',
        actorId: 'assistant',
        parentTurnId: userId,
        sequence: sequencer.nextAssistantSequence(conversationId, [...conversation, user], user.sequence ?? null),
        lifecycle: 'queued',
        generation: { status: 'pending', startedAt: isoTime(clock) },
        blocks: [{ id: firstTextBlockId(replyId), type: 'text', text: '' }],
      };
      lastTurn.set(conversationId, replyId);
      board.setItems([...items(), user, reply]);
      active = { turnId: replyId, conversationId, text: '', index: 0 };
      setState({ ...state, activeReplyIds: [replyId] });
    },
    stopReply() {
      if (!active) return;
      patchItem(active.turnId, { generation: { status: 'stopped', reason: 'Stopped by user', startedAt: isoTime(clock), completedAt: isoTime(now()) } });
      streaming.clear(active.turnId);
      active = null;
      setState({ ...state, activeReplyIds: [] });
    },
    async retryMessage(_conversationId, turnId) {
      patchItem(turnId, { lifecycle: 'queued' });
    },
    async editAndResend(_conversationId, turnId, text) {
      controller.edits.push({ turnId, text });
    },
    async regenerateReply() {},
    async requestAssistantReply() {},
    isAnyReplyActive: () => state.activeReplyIds.length > 0,
    isReplyActiveIn: (conversationId) => active?.conversationId === conversationId,
    modelOf: (conversationId) => models.get(conversationId) ?? 'gemini_eu',
    setModel: (conversationId, modelId) => void models.set(conversationId, modelId),
    streaming,
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    dispose() {},
  };

  return Object.assign(controller, {
    answerInquiry: (inquiryId: string, decision: SurfaceDecision) =>
      answerInquiry(
        {
          now,
          randomUUID: () => crypto.randomUUID(),
          isAnyReplyActive: controller.isAnyReplyActive,
          getItems: items,
          setItemBlocks: (itemId, blocks) => patchItem(itemId, { blocks }),
          workspace: (id) => board.getSnapshot().workspaces.find((workspace) => workspace.id === id) ?? null,
          modelOf: controller.modelOf,
          storeFor: () => store,
          sequencer,
          lastTurn,
          addTurnItem: (turn) =>
            board.setItems([
              ...items(),
              { ...turn, turnId: turn.id, actorId: turn.authorId, type: 'text', name: 'Answer', title: 'Answer', content: '', description: '' },
            ]),
          markTurnFailed: (turnId) => patchItem(turnId, { lifecycle: 'failed' }),
          followNewestTurn: () => undefined,
          requestAssistantReply: () => undefined,
        },
        inquiryId,
        decision,
      ),
  });
}
