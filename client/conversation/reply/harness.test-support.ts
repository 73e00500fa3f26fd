// A reply controller over real parts (the board store, the memory store adapter, the reply parser,
// the platform's word segmenter) with a fake chat stream and hand-run frames and clock, so a test
// decides when each delta arrives and when each frame is drawn.
import { createBoardStore, type BoardStore } from '../../boards/board-store.ts';
import type { Timers } from '../../boards/save-scheduler.ts';
import { replyBoardOf } from '../../boards/reply-board.ts';
import { startWorkspaceState } from '../../boards/startup.ts';
import { temporaryConversationWorkspace } from '../../boards/workspace.ts';
import { rovoraProfile } from '../../frame/edition.ts';
import { memoryStore } from '../../frame/preferences.ts';
import { createUserTurnIdSource } from '../../model/ids.ts';
import type { Turn } from '../../model/turn.ts';
import type { VerevuruzItem, Workspace } from '../../model/workspace.ts';
import { createMemoryAdapter } from '../../store/memory-adapter.ts';
import type { MemoryStoreAdapter } from '../../store/snapshot.ts';
import { createTemporarySession, type TemporarySession } from '../../store/temporary-session.ts';
import type { ChatDoneEvent, ChatOutcome, ChatRequest, CollectChatReplyOptions } from '../stream/types.ts';
import { stoppedReason } from '../stream/stream.ts';
import { createReplyController } from './controller.ts';
import type { ReplyControllerDeps, ReplyStore } from './deps.ts';
import type { FrameScheduler } from './partial-render.ts';
import type { ReplyController } from './types.ts';

export const T0 = Date.parse('2026-03-01T10:00:00.000Z');
export const CHAT = 'chat-a';
export const PATIENT = 'p-patient';

export function conversation(id = CHAT): Workspace {
  return {
    id,
    name: 'Sleep review',
    color: '#000000',
    kind: 'conversation',
    participants: [
      { id: PATIENT, workspaceId: id, canonicalName: 'Mara Lindqvist', nickname: 'Mara', role: 'patient', safeIdentifier: 'SYN-1' },
      { id: 'p-doctor', workspaceId: id, canonicalName: 'Dr. Vexom', role: 'clinician' },
    ],
  };
}

/** One reply the fake stream is giving: the test pushes its deltas and ends it. */
export interface FakeReply {
  request: ChatRequest;
  options: CollectChatReplyOptions;
  delta(text: string): void;
  complete(done?: Partial<ChatDoneEvent>): void;
  end(status: 'failed' | 'refused', reason: string): void;
}

/**
 * Stands in for the chat stream client: the real one (HTTP, event stream decoding) has its own
 * suites. It answers a cancelled signal as the real collector does: "stopped" with the text so far.
 */
export function createFakeChatStream() {
  const requests: FakeReply[] = [];
  const waiting: ((reply: FakeReply) => void)[] = [];
  const seen = new Set<FakeReply>();
  return {
    requests,
    collectChatReply(request: ChatRequest, options: CollectChatReplyOptions = {}): Promise<ChatOutcome> {
      return new Promise((resolve) => {
        let text = '';
        let ended = false;
        const finish = (outcome: ChatOutcome) => {
          if (ended) return;
          ended = true;
          resolve(outcome);
        };
        const reply: FakeReply = {
          request,
          options,
          delta(piece) {
            if (ended) return;
            text += piece;
            options.onDelta?.(piece, text);
          },
          complete(done = {}) {
            finish({ status: 'complete', text, done: { type: 'done', servedModel: 'demo-model', provider: 'demo', ...done } });
          },
          end(status, reason) {
            finish({ status, text, reason });
          },
        };
        options.signal?.addEventListener('abort', () => finish({ status: 'stopped', text, reason: stoppedReason }), { once: true });
        requests.push(reply);
        const next = waiting.shift();
        if (next) {
          seen.add(reply);
          next(reply);
        }
      });
    },
    /** The next request not yet handed to a test, waiting for it when none has come. */
    nextRequest(): Promise<FakeReply> {
      const unseen = requests.find((reply) => !seen.has(reply));
      if (unseen) {
        seen.add(unseen);
        return Promise.resolve(unseen);
      }
      return new Promise((resolve) => waiting.push(resolve));
    },
  };
}

/** Display frames run by hand: `flush` draws every frame asked for so far. */
export function createManualFrames(): FrameScheduler & { flush(): void; pending(): number; requested: number } {
  let queue = new Map<number, () => void>();
  let next = 1;
  const frames = {
    requested: 0,
    request(callback: () => void) {
      frames.requested += 1;
      const handle = next++;
      queue.set(handle, callback);
      return handle;
    },
    cancel(handle: unknown) {
      queue.delete(handle as number);
    },
    flush() {
      const run = queue;
      queue = new Map();
      for (const callback of run.values()) callback();
    },
    pending: () => queue.size,
  };
  return frames;
}

export interface Harness {
  board: BoardStore;
  store: MemoryStoreAdapter;
  temporaryStore: MemoryStoreAdapter;
  temporary: TemporarySession;
  chat: ReturnType<typeof createFakeChatStream>;
  frames: ReturnType<typeof createManualFrames>;
  replies: ReplyController;
  warnings: string[];
  errors: string[];
  clock: { now: number };
  items(conversationId?: string): VerevuruzItem[];
  item(id: string): VerevuruzItem;
  storedTurns(conversationId?: string): Promise<Turn[]>;
  auditActions(): Promise<string[]>;
  /** Lets every pending promise run. */
  settle(): Promise<void>;
}

export interface HarnessOptions {
  items?: VerevuruzItem[];
  turns?: Turn[];
  workspaces?: Workspace[];
  /** Wraps the store the conversation's replies use, to make it fail or wait. */
  wrapStore?(store: ReplyStore): ReplyStore;
  chat?: Pick<ReplyControllerDeps['chat'], 'collectChatReply'>;
  timers?: Timers;
}

export async function createHarness(options: HarnessOptions = {}): Promise<Harness> {
  const clock = { now: T0 };
  const environment = { clock: { now: () => clock.now }, random: () => 0.5 };
  const store = createMemoryAdapter(environment);
  const temporaryStore = createMemoryAdapter(environment);
  for (const turn of options.turns ?? []) await store.appendTurn(turn);
  const workspaces = options.workspaces ?? [conversation(), conversation('chat-b'), temporaryConversationWorkspace()];
  let replies: ReplyController | null = null;
  const board = createBoardStore(startWorkspaceState({ items: options.items ?? [], workspaces }, memoryStore(), T0), {
    now: () => clock.now,
    reducedMotion: () => true,
    preferences: memoryStore(),
    isConversationBusy: (id) => replies?.isReplyActiveIn(id) ?? false,
    ...(options.timers ? { timers: options.timers } : {}),
  });
  const temporary = createTemporarySession({ adapter: temporaryStore, revokeObjectUrl: () => undefined });
  const chat = createFakeChatStream();
  const frames = createManualFrames();
  const warnings: string[] = [];
  const errors: string[] = [];
  const replyBoard = replyBoardOf(board);
  const wrapped = options.wrapStore ? options.wrapStore(store) : store;
  let uuid = 0;
  replies = createReplyController({
    board: replyBoard,
    storeFor: (id) => (replyBoard.isTemporary(id) ? temporaryStore : wrapped),
    chat: options.chat ?? chat,
    endpoint: { endpoint: 'https://chat.test/api/chat' },
    experience: () => 'rovora',
    profile: rovoraProfile,
    personas: { active: () => null, builtIns: () => [] },
    now: () => clock.now,
    userTurnIds: createUserTurnIdSource(),
    randomUUID: () => `uuid-${uuid++}`,
    frames,
    segmenter: new Intl.Segmenter(undefined, { granularity: 'word' }),
    temporary,
    log: { warn: (message) => warnings.push(message), error: (message) => errors.push(message) },
  });
  const controller = replies;
  const items = (conversationId = CHAT) => board.getSnapshot().items.filter((item) => item.workspaceId === conversationId);
  return {
    board,
    store,
    temporaryStore,
    temporary,
    chat,
    frames,
    replies: controller,
    warnings,
    errors,
    clock,
    items,
    item(id) {
      const found = board.getSnapshot().items.find((item) => item.id === id);
      if (!found) throw new Error(`no item ${id}`);
      return found;
    },
    storedTurns: async (conversationId = CHAT) => (await store.loadWorkspace(conversationId)).turns,
    auditActions: async () => (await store.listAuditEvents()).map((event) => event.action).sort(),
    settle: () => new Promise((resolve) => setTimeout(resolve, 0)),
  };
}

/** The assistant items of a conversation, oldest first. */
export function replyItems(harness: Harness, conversationId = CHAT): VerevuruzItem[] {
  return harness.items(conversationId).filter((item) => item.authorRole === 'assistant');
}

/** Sends and finishes one exchange with the given reply text. */
export async function exchange(harness: Harness, text: string, reply: string): Promise<void> {
  await harness.replies.sendMessage(CHAT, text);
  const request = await harness.chat.nextRequest();
  request.delta(reply);
  request.complete();
  await harness.replies.whenIdle();
  harness.clock.now += 1000;
}

/** Timers run by hand: `advance` moves the clock and runs what has come due, in order. */
export function createManualTimers(): Timers & { advance(ms: number): void; pending(): number } {
  let now = 0;
  let next = 1;
  const due = new Map<number, { at: number; run: () => void }>();
  return {
    setTimeout(callback, ms) {
      const handle = next++;
      due.set(handle, { at: now + ms, run: callback });
      return handle;
    },
    clearTimeout: (handle) => void due.delete(handle as number),
    advance(ms) {
      const until = now + ms;
      for (;;) {
        const [handle, timer] = [...due.entries()].sort((a, b) => a[1].at - b[1].at)[0] ?? [];
        if (handle === undefined || !timer || timer.at > until) break;
        due.delete(handle);
        now = timer.at;
        timer.run();
      }
      now = until;
    },
    pending: () => due.size,
  };
}
