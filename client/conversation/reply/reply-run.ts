// One reply from request to final write: the assistant turn and its item, the wait for the user
// turn's save, the prompt, the stream drawn frame by frame into the streaming store, and the
// outcome written to the item, the stored turn and the audit trail.
import type { Generation, Turn } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { turnsFromItems } from '../turns/item-turns.ts';
import { assistantTurnId, chatRequestId, firstTextBlockId, isoTime } from '../../model/ids.ts';
import { ASSISTANT_AUTHOR_ID } from '../../model/workspace-ids.ts';
import { participantsOf, redactionParticipants } from '../../privacy/participants.ts';
import { recordWithoutWaiting, servedReplyEvent } from '../../privacy/audit.ts';
import { assembleChatPrompt } from '../prompt/assemble.ts';
import { supersedeUnfinished, type ReplyParser } from '../inquiry/parse.ts';
import { chatServiceHeaders } from '../stream/endpoint.ts';
import { failureMessage } from '../stream/stream.ts';
import type { ChatOutcome } from '../stream/types.ts';
import type { ReplyControllerDeps } from './deps.ts';
import type { FrameBatch } from './frame-batch.ts';
import type { ConversationMemory, RunningReply } from './memory.ts';
import { createPartialRenderer } from './partial-render.ts';
import { choosePersona } from './persona.ts';
import type { WritableStreamingTextStore } from './streaming-store.ts';
import { itemOfTurn, turnLabel } from './turn-records.ts';

export const SAVE_FAILED_REASON = 'The message could not be saved, so it was never sent.';
export const STOPPED_BEFORE_REQUEST_REASON = 'Stopped before the request was sent.';
export const UNKNOWN_FAILURE = 'Unknown failure';
export const REPLY_FAILED_LOG = '[pocketparley] assistant reply failed';

export function contextTrimmedLog(droppedMessages: number): string {
  return `[pocketparley] context trimmed: ${droppedMessages} message(s) dropped`;
}

/** What a run shares with the controller that started it. */
export interface RunContext {
  deps: ReplyControllerDeps;
  /** The controller's frames; a streaming reply holds store news for them. */
  frames: FrameBatch;
  parser: ReplyParser;
  streaming: WritableStreamingTextStore;
  memory: ConversationMemory;
  running: Map<string, RunningReply>;
  cancelledTurns: ReadonlySet<string>;
  changed(): void;
}

export interface RunOptions {
  /** The user turn's save; the reply ends before any request when it fails. */
  saved?: Promise<unknown>;
  /** Writes the prompt must see (superseded turns, settled inquiries); their failure is ignored. */
  beforePrompt?: Promise<unknown>;
  /** Finds the clinician chose to send as written in this message (see `SendOptions`). */
  keepInClear?: readonly string[];
}

/** The turns a prompt is built from: what the store holds and what the board shows beyond it. */
export async function promptTurns(deps: ReplyControllerDeps, conversationId: string): Promise<Turn[]> {
  const { turns: storedTurns } = await deps.storeFor(conversationId).loadWorkspace(conversationId);
  return withBoardTurns(storedTurns, deps.board.items().filter((item) => item.workspaceId === conversationId));
}

/**
 * The prompt that answers a user turn. The participants are read from the workspace record at
 * this moment, so a change to them counts from the next reply on; a review before sending
 * assembles through here too, so that it shows what the send will.
 */
export function promptForReply(
  deps: ReplyControllerDeps,
  turns: readonly Turn[],
  userTurn: Turn,
  modelId: string,
  keepInClear: readonly string[] | undefined,
): ReturnType<typeof assembleChatPrompt> {
  const participants = redactionParticipants(participantsOf(deps.board.workspace(userTurn.workspaceId)));
  const persona = choosePersona(deps.personas, modelId);
  return assembleChatPrompt(turns, userTurn.id, deps.profile, participants, persona, {
    experience: deps.experience(),
    recogniser: deps.recogniser ?? null,
    ...(keepInClear && keepInClear.length > 0 ? { keepInClear: { turnId: userTurn.id, originals: keepInClear } } : {}),
  });
}

const ignore = () => undefined;

/** A fresh assistant turn id: two replies started in one millisecond still get two ids. */
function freshAssistantTurnId(context: RunContext, now: number): string {
  const taken = (id: string) => context.running.has(id) || context.deps.board.items().some((item) => item.id === id);
  let time = now;
  let id = assistantTurnId(time);
  while (taken(id)) id = assistantTurnId(++time);
  return id;
}

/**
 * The stored turns, and those the board shows but the store does not hold yet: the sample
 * conversation's turns before the first save, or any turn of a store that keeps no board items.
 * A stored record wins over the item of the same turn.
 */
export function withBoardTurns(stored: readonly Turn[], conversationItems: readonly VerevuruzItem[]): Turn[] {
  const held = new Set(stored.map((turn) => turn.id));
  return [...stored, ...turnsFromItems(conversationItems).filter((turn) => !held.has(turn.id))];
}

/** The failure's own message, or "Unknown failure" when it carries none. */
export function failureReason(failure: unknown): string {
  const message = failure && typeof failure === 'object' ? failureMessage(failure) : '';
  return message !== '' && message !== '[object Object]' ? message : UNKNOWN_FAILURE;
}

function finalGeneration(outcome: ChatOutcome, startedAt: string, completedAt: string): Generation {
  return outcome.status === 'complete'
    ? { status: 'complete', startedAt, completedAt }
    : { status: outcome.status, reason: outcome.reason, startedAt, completedAt };
}

/** Runs one reply; resolves when it has ended, however it ended. Never rejects. */
export function runReply(context: RunContext, userTurn: Turn, modelId: string, options: RunOptions = {}): Promise<void> {
  const { deps, memory } = context;
  const conversationId = userTurn.workspaceId;
  const store = deps.storeFor(conversationId);
  const epoch = deps.board.isTemporary(conversationId) ? deps.temporary.epoch() : null;
  const abandoned = () => epoch !== null && !deps.temporary.isCurrent(epoch);

  const now = deps.now();
  const startedAt = isoTime(now);
  const id = freshAssistantTurnId(context, now);
  const items = deps.board.items().filter((item) => item.workspaceId === conversationId);
  const turn: Turn = {
    id,
    workspaceId: conversationId,
    authorId: ASSISTANT_AUTHOR_ID,
    authorRole: 'assistant',
    parentTurnId: userTurn.id,
    sequence: memory.sequencer.nextAssistantSequence(conversationId, items, userTurn.sequence),
    lifecycle: 'queued',
    generation: { status: 'pending', startedAt },
    createdAt: startedAt,
    requestedModelId: modelId,
    blocks: [{ id: firstTextBlockId(id), type: 'text', text: '' }],
  };
  const requestId = chatRequestId(now);
  deps.board.addItem(itemOfTurn(turn, ''));
  // Until the reply has ended and been saved, a board saved in another window holds an older
  // copy of the message and its answer (or none at all): this window's copy is kept.
  const messageItem = items.find((item) => item.turnId === userTurn.id);
  const releaseItems = deps.board.holdItems?.(messageItem ? [id, messageItem.id] : [id]) ?? ignore;
  // Other windows leave the reply alone while this one runs it, the final write included.
  const releaseLiveness = deps.liveness?.hold(id) ?? ignore;

  const entry: RunningReply = { turnId: id, conversationId, userTurnId: userTurn.id, phase: 'pending', abort: null, done: Promise.resolve() };
  context.running.set(id, entry);
  context.changed();

  let untrackTemporary: () => void = ignore;
  // Held from the first streamed text until the controller's state says the reply has ended.
  let releaseNews: () => void = ignore;
  entry.done = (async () => {
    try {
      await request();
    } finally {
      untrackTemporary();
      releaseLiveness();
      releaseItems();
      context.running.delete(id);
      context.changed();
      releaseNews();
    }
  })();
  return entry.done;

  async function stopBeforeRequest(stored: boolean): Promise<void> {
    const generation: Generation = {
      status: 'stopped',
      reason: STOPPED_BEFORE_REQUEST_REASON,
      startedAt,
      completedAt: isoTime(deps.now()),
    };
    deps.board.patchItem(id, { generation, lifecycle: 'cancelled' });
    // The store keeps the stop too, so that a later start never finds this reply still pending.
    if (stored) {
      await store.updateTurnGeneration(id, generation).catch(ignore);
      await store.updateTurnLifecycle(id, 'cancelled').catch(ignore);
    } else await store.appendTurn({ ...turn, lifecycle: 'cancelled', generation }).catch(ignore);
  }

  async function request(): Promise<void> {
    if (options.saved) {
      let savedOk = true;
      await options.saved.catch(() => (savedOk = false));
      if (abandoned()) return;
      if (!savedOk) {
        const generation: Generation = { status: 'failed', reason: SAVE_FAILED_REASON, startedAt, completedAt: isoTime(deps.now()) };
        deps.board.patchItem(id, { generation, lifecycle: 'failed' });
        return;
      }
    }
    if (abandoned()) return;
    if (context.cancelledTurns.has(userTurn.id)) return stopBeforeRequest(false);

    memory.lastTurn.set(conversationId, id);
    await store.appendTurn(turn).catch(ignore);
    if (abandoned()) return;

    let streamingWrite: Promise<unknown> = Promise.resolve();
    let redactions: ReturnType<typeof assembleChatPrompt>['redactions'] = [];
    const renderer = createPartialRenderer({
      frames: context.frames,
      segmenter: deps.segmenter,
      render: (visible) => {
        if (abandoned()) return;
        const parsed = context.parser.parse(id, visible, { redactions, now: deps.now(), terminal: false });
        context.streaming.set({ turnId: id, content: parsed.visibleText, blocks: parsed.blocks });
      },
    });
    try {
      await options.beforePrompt?.catch(ignore);
      const turns = await promptTurns(deps, conversationId);
      if (abandoned()) return;
      if (context.cancelledTurns.has(userTurn.id)) return await stopBeforeRequest(true);

      const experience = deps.experience();
      const prompt = promptForReply(deps, turns, userTurn, modelId, options.keepInClear);
      redactions = prompt.redactions;
      if (prompt.trimReport.trimmed) deps.log.warn(contextTrimmedLog(prompt.trimReport.droppedMessages.length));

      const abort = new AbortController();
      entry.abort = abort;
      entry.phase = 'streaming';
      if (epoch !== null) untrackTemporary = deps.temporary.trackReply(id, () => abort.abort());
      const streamingGeneration: Generation = { status: 'streaming', startedAt };
      deps.board.patchItem(id, { generation: streamingGeneration });
      streamingWrite = store.updateTurnGeneration(id, streamingGeneration).catch(ignore);
      context.changed();
      // From here to the final render, what changes on screen changes at display frames only.
      releaseNews = context.frames.hold();

      const outcome = await deps.chat.collectChatReply(
        { messages: prompt.messages, modelId, requestId },
        {
          endpoint: deps.endpoint.endpoint,
          ...(deps.endpoint.fetchImpl ? { fetchImpl: deps.endpoint.fetchImpl } : {}),
          headers: chatServiceHeaders(deps.endpoint, experience),
          signal: abort.signal,
          onDelta: (_delta, text) => renderer.push(text),
        },
      );
      renderer.cancel();
      if (abandoned()) return;

      const completedAt = isoTime(deps.now());
      const generation = finalGeneration(outcome, startedAt, completedAt);
      const terminal = outcome.status === 'complete';
      let parsed = context.parser.parse(id, outcome.text, { redactions, now: deps.now(), terminal });
      if (!terminal) parsed = supersedeUnfinished(parsed);
      const done = outcome.status === 'complete' ? outcome.done : null;
      // Recorded as soon as the outcome is known: a final write that fails must not cost the trail.
      recordWithoutWaiting(
        store,
        servedReplyEvent({
          workspaceId: conversationId,
          now: deps.now(),
          turnId: id,
          status: outcome.status,
          requestedModel: modelId,
          servedModel: done?.servedModel ?? null,
          provider: done?.provider ?? null,
          requestId: done?.requestId ?? requestId,
          redactions: redactions.length,
          contextTrimmed: prompt.trimReport.trimmed,
          inquiriesIssued: parsed.inquiries.length,
          inquiriesMalformed: parsed.malformedInquiries,
        }),
      );
      const label = turnLabel(parsed.visibleText);
      deps.board.patchItem(id, { content: parsed.visibleText, name: label, title: label, blocks: parsed.blocks, generation, lifecycle: 'stored' });
      context.streaming.delete(id);

      await streamingWrite;
      const stored: Turn = { ...turn, lifecycle: 'stored', generation, blocks: parsed.blocks };
      if (done) {
        stored.servedModel = {
          modelId,
          servedModel: done.servedModel,
          provider: done.provider,
          ...(done.requestId !== undefined ? { requestId: done.requestId } : {}),
          ...(done.credentialSource !== undefined ? { credentialSource: done.credentialSource } : {}),
          receivedAt: completedAt,
        };
        if (done.usage) stored.usage = done.usage;
      }
      await store.updateTurn(stored);
    } catch (failure) {
      renderer.cancel();
      if (abandoned()) return;
      deps.log.error(REPLY_FAILED_LOG, failure);
      const generation: Generation = {
        status: entry.abort?.signal.aborted ? 'stopped' : 'failed',
        reason: failureReason(failure),
        startedAt,
        completedAt: isoTime(deps.now()),
      };
      deps.board.patchItem(id, { generation, lifecycle: 'stored' });
      await streamingWrite;
      await store.updateTurnGeneration(id, generation).catch(ignore);
    } finally {
      context.streaming.delete(id);
    }
  }
}
