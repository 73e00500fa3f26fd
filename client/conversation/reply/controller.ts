// The reply controller: the operations the conversation surface offers on turns (send, stop,
// retry, edit and resend, regenerate, inquiry answers) over the board, the conversation's store
// and the chat client it is lent. Framework-free; the surface binds `getSnapshot`/`subscribe`.
import type { MediaRef } from '../../model/media.ts';
import type { Turn } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { isoTime } from '../../model/ids.ts';
import { defaultModelId, normaliseModelId } from '../../connections/catalogue.ts';
import { localActor, participantsOf } from '../../privacy/participants.ts';
import { messageRetriedEvent, recordWithoutWaiting, turnEditedEvent, turnSupersededEvent } from '../../privacy/audit.ts';
import { answerInquiry, supersedePendingInquiries, type InquiryFlowDeps } from '../inquiry/answer.ts';
import { createReplyParser } from '../inquiry/parse.ts';
import { rewriteTurnFromItem } from '../turns/item-turns.ts';
import { countsTowardSequence, orderTurns } from '../turns/ordering.ts';
import { recoveryAuditEvent } from '../turns/recovery.ts';
import { userTurnBlocks } from '../turns/compose.ts';
import type { ReplyControllerDeps } from './deps.ts';
import { isFaultStatus } from './failures.ts';
import { createInterruptedReplies } from './interrupted.ts';
import { createConversationMemory, type RunningReply } from './memory.ts';
import { promptForReply, promptTurns, runReply, withBoardTurns, type RunContext, type RunOptions } from './reply-run.ts';
import { createFrameBatch, isFrameBatch } from './frame-batch.ts';
import { createStreamingTextStore } from './streaming-store.ts';
import { supersedeTurns, type Supersession } from './supersede.ts';
import { createTemplateFlow } from '../templates/flow.ts';
import { writeLocalAssistantTurn } from '../templates/local-turn.ts';
import { createSavedSkillCaches } from '../templates/skill-cache.ts';
import { editedBlocks, itemOfTurn, previousTextOf, speaks, userTurnFromItem } from './turn-records.ts';
import type { MessagePreview, RefusalReason, ReplyController, ReplyControllerState, ReplySurfaceHooks, SendOptions } from './types.ts';

/** The id of the turn a review before sending assembles; no turn is stored under it. */
export const PREVIEW_TURN_ID = 'turn-preview';

export { INTERRUPTED_REASON } from './interrupted.ts';

interface PendingSend {
  conversationId: string;
  text: string;
  attachments: readonly MediaRef[];
  modelId: string;
  keepInClear?: readonly string[];
}

const ignore = () => undefined;

export function createReplyController(given: ReplyControllerDeps): ReplyController {
  // The page hands in the frame batch its board delivers through too; anything else gets one.
  const frames = isFrameBatch(given.frames) ? given.frames : createFrameBatch(given.frames);
  const deps: ReplyControllerDeps = { ...given, frames };
  const { board } = deps;
  const streaming = createStreamingTextStore(frames.deliver);
  const memory = createConversationMemory();
  const running = new Map<string, RunningReply>();
  const cancelledTurns = new Set<string>();
  const pendingSends: PendingSend[] = [];
  const models = new Map<string, string>();
  const opened = new Set<string>();
  const listeners = new Set<() => void>();
  let hooks: ReplySurfaceHooks = {};
  let snapshot: ReplyControllerState = computeSnapshot();

  function computeSnapshot(): ReplyControllerState {
    const pendingSendCounts: Record<string, number> = {};
    for (const entry of pendingSends) pendingSendCounts[entry.conversationId] = (pendingSendCounts[entry.conversationId] ?? 0) + 1;
    const replies = [...running.values()];
    return Object.freeze({
      activeReplyIds: replies.map((reply) => reply.turnId),
      activeConversationIds: [...new Set(replies.map((reply) => reply.conversationId))],
      cancelledTurnIds: [...cancelledTurns],
      pendingSendCounts,
      models: Object.fromEntries(models),
    });
  }

  const notifyListeners = () => {
    for (const listener of [...listeners]) listener();
  };

  function changed() {
    snapshot = computeSnapshot();
    frames.deliver(notifyListeners);
  }

  const context: RunContext = {
    deps,
    frames,
    parser: createReplyParser(),
    streaming,
    memory,
    running,
    cancelledTurns,
    changed,
  };

  const itemsOf = (conversationId: string): VerevuruzItem[] =>
    board.items().filter((item) => item.workspaceId === conversationId);
  const findItem = (conversationId: string, turnId: string): VerevuruzItem | null =>
    itemsOf(conversationId).find((item) => item.turnId === turnId || item.id === turnId) ?? null;
  const anyRunning = () => running.size > 0;
  const participants = (conversationId: string) => participantsOf(board.workspace(conversationId));

  function modelOf(conversationId: string): string {
    return normaliseModelId(models.get(conversationId) ?? deps.personas.active()?.runtime.modelId ?? defaultModelId);
  }

  function start(userTurn: Turn, modelId: string, options: RunOptions = {}): Promise<void> {
    openConversation(userTurn.workspaceId);
    return runReply(context, userTurn, normaliseModelId(modelId), options);
  }

  const interrupted = createInterruptedReplies({
    board,
    storeFor: (conversationId) => deps.storeFor(conversationId),
    now: () => deps.now(),
    liveness: deps.liveness,
    runsHere: (turnId) => running.has(turnId),
  });

  function openConversation(conversationId: string) {
    if (opened.has(conversationId)) return;
    opened.add(conversationId);
    memory.seedFromItems(conversationId, itemsOf(conversationId));
    interrupted.review(conversationId);
  }

  const skills = deps.skills ?? createSavedSkillCaches();
  const writeLocalTurn = (conversationId: string, text: string) => {
    openConversation(conversationId);
    const written = writeLocalAssistantTurn(
      {
        now: () => deps.now(),
        random: deps.random ?? Math.random,
        items: () => board.items(),
        addItem: (item) => board.addItem(item),
        store: (id) => deps.storeFor(id),
        sequencer: memory.sequencer,
      },
      conversationId,
      text,
    );
    hooks.followNewest?.(conversationId, true);
    return written;
  };
  const templates = createTemplateFlow({
    conversation: (conversationId) => {
      const record = board.workspace(conversationId);
      return record ? { id: record.id, name: record.name } : null;
    },
    items: itemsOf,
    writeLocalAssistantTurn: writeLocalTurn,
    skillsFor: (conversationId) => {
      const store = deps.storeFor(conversationId);
      return { store, cache: skills.cacheFor(store) };
    },
  });

  const inquiryDeps: InquiryFlowDeps = {
    now: () => deps.now(),
    randomUUID: () => deps.randomUUID(),
    isAnyReplyActive: anyRunning,
    getItems: () => board.items(),
    setItemBlocks: (itemId, blocks) => board.patchItem(itemId, { blocks }),
    workspace: (workspaceId) => board.workspace(workspaceId),
    modelOf,
    storeFor: (workspaceId) => deps.storeFor(workspaceId),
    sequencer: memory.sequencer,
    lastTurn: memory.lastTurn,
    addTurnItem: (turn) => board.addItem(itemOfTurn(turn, '')),
    markTurnFailed: (turnId) => board.patchItem(turnId, { lifecycle: 'failed' }),
    followNewestTurn: (workspaceId) => hooks.followNewest?.(workspaceId, true),
    requestAssistantReply: (turn, modelId) => void start(turn, modelId),
    template: templates,
  };

  /**
   * Puts the supersessions on the board at once and writes them to the store: each rewritten turn,
   * its recovery event, a cancelled tool run and the supersession itself. Resolves when written.
   */
  function applySupersessions(conversationId: string, changes: readonly Supersession[], supersededBy: string, now: number): Promise<void> {
    if (changes.length === 0) return Promise.resolve();
    for (const change of changes) {
      const { blocks, toolRun, approval } = change.item;
      board.patchItem(change.item.id, { blocks, ...(toolRun ? { toolRun } : {}), ...(approval ? { approval } : {}) });
    }
    // Kept as moved against boards other windows saved before, until this window has saved them.
    board.holdItems?.(changes.map((change) => change.item.id))();
    const store = deps.storeFor(conversationId);
    return (async () => {
      const stored = await store.loadWorkspace(conversationId).then((loaded) => loaded.turns, () => [] as Turn[]);
      await Promise.all(
        changes.map(async (change) => {
          const turnId = change.item.turnId ?? change.item.id;
          await store.updateTurn(rewriteTurnFromItem(change.item, stored.find((turn) => turn.id === turnId) ?? null, now)).catch(ignore);
          recordWithoutWaiting(store, recoveryAuditEvent('conversation-object-deleted', conversationId, change.supersessionId, now));
          if (change.toolRun) await store.storeToolRun(change.toolRun).catch(ignore);
          recordWithoutWaiting(
            store,
            turnSupersededEvent({
              workspaceId: conversationId,
              now,
              turnId,
              supersededBy,
              deletionId: change.supersessionId,
              approvalInvalidated: change.approvalInvalidated,
            }),
          );
        }),
      );
    })();
  }

  function supersedeTurnsAfter(conversationId: string, turnId: string, inclusive: boolean, supersededBy: string): Promise<void> {
    const now = deps.now();
    return applySupersessions(conversationId, supersedeTurns(itemsOf(conversationId), turnId, inclusive, now), supersededBy, now);
  }

  /** The message a reply answers: the parent the item names, else the nearest earlier message of the user. */
  function parentItemOf(conversationId: string, reply: VerevuruzItem): VerevuruzItem | null {
    const conversation = itemsOf(conversationId);
    const named = typeof reply.parentTurnId === 'string' ? conversation.find((item) => item.turnId === reply.parentTurnId) : undefined;
    if (named && named.type === 'text' && named.authorRole !== 'assistant') return named;
    const ordered = orderTurns(conversation.filter(countsTowardSequence));
    for (let i = ordered.findIndex((item) => item.id === reply.id) - 1; i >= 0; i -= 1) {
      const candidate = ordered[i]!;
      if (candidate.type === 'text' && candidate.authorRole !== 'assistant') return candidate;
    }
    return null;
  }

  /**
   * A new reply in place of an old one: the old reply and everything after it move into recovery
   * and the same message is answered again. The message is stored again when the store lacks it;
   * `resaveFailed` also queues a message whose save had failed.
   */
  async function answerAgain(conversationId: string, reply: VerevuruzItem, resaveFailed: boolean): Promise<RefusalReason> {
    const store = deps.storeFor(conversationId);
    const turns = await store.loadWorkspace(conversationId).then((loaded) => loaded.turns, () => [] as Turn[]);
    if (anyRunning()) return 'reply-active';
    const modelId = modelOf(conversationId);
    const now = deps.now();
    const stored = turns.find((turn) => turn.id === reply.parentTurnId) ?? null;
    const parentItem = parentItemOf(conversationId, reply);
    const resave = resaveFailed && parentItem?.lifecycle === 'failed';
    let parent: Turn;
    if (resave) parent = userTurnFromItem(parentItem, { now, modelId, lifecycle: 'queued' });
    else if (stored) parent = { ...stored, requestedModelId: modelId };
    else if (parentItem) parent = userTurnFromItem(parentItem, { now, modelId });
    else return 'not-found';
    let saved: Promise<unknown> | undefined;
    if (resave || !stored) {
      if (resave) board.patchItem(parentItem.id, { lifecycle: 'queued' });
      saved = store.appendTurn(parent);
      saved.catch(() => {
        if (resave) board.patchItem(parentItem.id, { lifecycle: 'failed' });
      });
    }
    const superseded = supersedeTurnsAfter(conversationId, reply.turnId ?? reply.id, true, parent.id);
    memory.lastTurn.set(conversationId, parent.id);
    void start(parent, modelId, { ...(saved ? { saved } : {}), beforePrompt: superseded });
    return null;
  }

  async function sendMessage(conversationId: string, text: string, options: SendOptions = {}): Promise<RefusalReason> {
    openConversation(conversationId);
    const trimmed = text.trim();
    const attachments = options.attachments ?? (options.attachment ? [options.attachment] : []);
    if (trimmed === '' && attachments.length === 0 && !options.dragged) return 'empty';
    if (hooks.isComposerBusy?.(conversationId)) return 'busy';
    if (!options.dragged && hooks.placingTurnId?.(conversationId)) {
      pendingSends.push({
        conversationId,
        text,
        attachments,
        modelId: options.modelId ?? modelOf(conversationId),
        ...(options.keepInClear ? { keepInClear: options.keepInClear } : {}),
      });
      hooks.clearComposer?.(conversationId);
      changed();
      return 'queued';
    }

    const now = deps.now();
    const id = deps.userTurnIds.next(now);
    const modelId = normaliseModelId(options.modelId ?? modelOf(conversationId));
    const turn = userTurnOf(conversationId, id, trimmed, attachments, modelId, now, memory.sequencer.nextUserSequence(conversationId, itemsOf(conversationId)));
    hooks.followNewest?.(conversationId, true);
    // The board changes at once; the writes only have to land before the prompt is read.
    const inquiriesSettled =
      trimmed !== '' || attachments.length > 0 ? supersedePendingInquiries(inquiryDeps, conversationId) : Promise.resolve();

    board.addItem(itemOfTurn(turn, trimmed));
    memory.lastTurn.set(conversationId, id);
    const saved = deps.storeFor(conversationId).appendTurn(turn);
    saved.catch(() => board.patchItem(id, { lifecycle: 'failed' }));
    void start(turn, modelId, { saved, beforePrompt: inquiriesSettled, ...(options.keepInClear ? { keepInClear: options.keepInClear } : {}) });
    hooks.clearComposer?.(conversationId);
    return null;
  }

  function userTurnOf(
    conversationId: string,
    id: string,
    trimmed: string,
    attachments: readonly MediaRef[],
    modelId: string,
    now: number,
    sequence: number,
  ): Turn {
    const people = participants(conversationId);
    return {
      id,
      workspaceId: conversationId,
      authorId: localActor(people),
      authorRole: 'patient',
      parentTurnId: memory.lastTurn.get(conversationId),
      sequence,
      lifecycle: board.isTemporary(conversationId) ? 'stored' : 'queued',
      createdAt: isoTime(now),
      requestedModelId: modelId,
      blocks: userTurnBlocks(id, trimmed, people, attachments, () => deps.randomUUID()),
    };
  }

  // The turn a send would make, under an id no turn has, answered by the prompt a reply would
  // assemble; no counter moves and nothing is written.
  async function previewMessage(conversationId: string, text: string, options: SendOptions = {}): Promise<MessagePreview | null> {
    openConversation(conversationId);
    const trimmed = text.trim();
    const attachments = options.attachments ?? (options.attachment ? [options.attachment] : []);
    if (trimmed === '' && attachments.length === 0) return null;
    const modelId = normaliseModelId(options.modelId ?? modelOf(conversationId));
    const turn = userTurnOf(conversationId, PREVIEW_TURN_ID, trimmed, attachments, modelId, deps.now(), Number.MAX_SAFE_INTEGER);
    const turns = await promptTurns(deps, conversationId).catch(() => withoutStore(conversationId));
    const prompt = promptForReply(deps, [...turns, turn], turn, modelId, options.keepInClear);
    const sent = prompt.messages.findLast((message) => message.turnId === PREVIEW_TURN_ID);
    return { content: sent?.content ?? '', redactions: prompt.redactions, unregisteredPeople: prompt.unregisteredPeople };
  }

  const withoutStore = (conversationId: string): Turn[] => withBoardTurns([], itemsOf(conversationId));

  function stopReply(conversationId: string) {
    let reply: RunningReply | null = null;
    for (const candidate of running.values()) if (candidate.conversationId === conversationId) reply = candidate;
    reply?.abort?.abort();
    const turnId = hooks.placingTurnId?.(conversationId) ?? hooks.promotingTurnId?.(conversationId) ?? reply?.userTurnId ?? null;
    if (turnId === null) return;
    hooks.followNewest?.(conversationId, false);
    hooks.endPlacement?.(conversationId, turnId);
    if (reply && reply.phase !== 'pending') return;
    cancelledTurns.add(turnId);
    const item = findItem(conversationId, turnId);
    if (item) board.patchItem(item.id, { lifecycle: 'cancelled' });
    void deps.storeFor(conversationId).updateTurnLifecycle(turnId, 'cancelled').catch(ignore);
    changed();
  }

  async function retryMessage(conversationId: string, turnId: string): Promise<RefusalReason> {
    openConversation(conversationId);
    const item = findItem(conversationId, turnId);
    if (!item) return 'not-found';
    const isFailedReply = item.authorRole === 'assistant' && isFaultStatus(item.generation?.status);
    if (isFailedReply && anyRunning()) return 'reply-active';
    const now = deps.now();
    const store = deps.storeFor(conversationId);
    recordWithoutWaiting(store, messageRetriedEvent({ workspaceId: conversationId, now, uuid: deps.randomUUID(), turnId }));
    if (isFailedReply) return answerAgain(conversationId, item, true);
    board.patchItem(item.id, { lifecycle: 'queued' });
    void store.updateTurnLifecycle(item.turnId ?? item.id, 'queued').catch(ignore);
    return null;
  }

  async function editAndResend(conversationId: string, turnId: string, text: string): Promise<RefusalReason> {
    if (anyRunning()) return 'reply-active';
    openConversation(conversationId);
    const item = findItem(conversationId, turnId);
    if (!item || item.authorRole === 'assistant' || !speaks(item)) return 'not-found';
    const newText = text.trim();
    if (newText === '' || newText === item.content.trim()) return 'empty';

    const now = deps.now();
    const modelId = modelOf(conversationId);
    const previousText = previousTextOf(item.blocks ?? []);
    const blocks = editedBlocks(item.blocks ?? [], newText, participants(conversationId), () => deps.randomUUID());
    board.patchItem(item.id, { blocks, content: newText });
    const ownTurnId = item.turnId ?? item.id;
    const superseded = supersedeTurnsAfter(conversationId, ownTurnId, false, ownTurnId);
    const turn: Turn = {
      ...userTurnFromItem({ ...item, blocks }, { now, modelId, lifecycle: 'stored' }),
      editedAt: isoTime(now),
    };
    memory.lastTurn.set(conversationId, turn.id);
    const store = deps.storeFor(conversationId);
    recordWithoutWaiting(store, turnEditedEvent({ workspaceId: conversationId, now, turnId: turn.id, previousText, requestedModel: modelId }));
    try {
      await store.updateTurn(turn);
    } catch {
      board.patchItem(item.id, { lifecycle: 'failed' });
      return null;
    }
    void start(turn, modelId, { beforePrompt: superseded });
    return null;
  }

  async function regenerateReply(conversationId: string, turnId: string): Promise<RefusalReason> {
    if (anyRunning()) return 'reply-active';
    openConversation(conversationId);
    const item = findItem(conversationId, turnId);
    // A turn that is its own parent was written by the client, not asked of the model.
    if (!item || item.authorRole !== 'assistant' || !speaks(item) || item.parentTurnId === (item.turnId ?? item.id)) return 'not-found';
    const status = item.generation?.status;
    if (status === 'pending' || status === 'streaming') return 'not-found';
    return answerAgain(conversationId, item, false);
  }

  return {
    sendMessage,
    previewMessage,
    stopReply,
    retryMessage,
    editAndResend,
    regenerateReply,
    requestAssistantReply: (userTurn, modelId, saved) => start(userTurn, modelId, saved ? { saved } : {}),
    answerInquiry: (inquiryId, decision) => answerInquiry(inquiryDeps, inquiryId, decision),
    makeTemplateOffer: (conversationId) => templates.makeTemplateOffer(conversationId),
    writeLocalAssistantTurn: writeLocalTurn,
    savedSkillsFor: (conversationId) => skills.cacheFor(deps.storeFor(conversationId)),

    placementSettled(conversationId) {
      if (hooks.placingTurnId?.(conversationId)) return;
      const at = pendingSends.findIndex((entry) => entry.conversationId === conversationId);
      if (at < 0) return;
      const [next] = pendingSends.splice(at, 1);
      changed();
      void sendMessage(conversationId, next!.text, {
        attachments: next!.attachments,
        modelId: next!.modelId,
        ...(next!.keepInClear ? { keepInClear: next!.keepInClear } : {}),
      });
    },
    openConversation,
    reviewUnfinished() {
      // Without a way to tell, a reply another window runs would be taken for an interrupted one.
      if (!deps.liveness) return;
      for (const conversationId of opened) interrupted.review(conversationId);
    },
    forgetConversation(conversationId) {
      memory.forget(conversationId);
      opened.delete(conversationId);
      for (let i = pendingSends.length - 1; i >= 0; i -= 1) if (pendingSends[i]!.conversationId === conversationId) pendingSends.splice(i, 1);
      changed();
    },
    attachSurface(next) {
      hooks = next;
      return () => {
        if (hooks === next) hooks = {};
      };
    },

    isAnyReplyActive: anyRunning,
    isReplyActiveIn: (conversationId) => [...running.values()].some((reply) => reply.conversationId === conversationId),
    modelOf,
    setModel(conversationId, modelId) {
      models.set(conversationId, normaliseModelId(modelId));
      changed();
    },

    streaming,
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    async whenIdle() {
      while (running.size > 0) await Promise.all([...running.values()].map((reply) => reply.done));
    },
    dispose() {
      for (const reply of running.values()) reply.abort?.abort();
      for (const reply of running.values()) cancelledTurns.add(reply.userTurnId);
      interrupted.dispose();
      listeners.clear();
    },
  };
}
