// The open workspace, made once the snapshot has loaded: the in-memory board, its autosave over
// the page store, and the reply controller writing into that board. The board root makes one per
// store policy and disposes it when the policy changes or the root goes away.
import { createBoardStore } from '../boards/board-store.ts';
import { createSavedNoteLists } from '../boards/media-library/saved-notes.ts';
import { replyBoardOf } from '../boards/reply-board.ts';
import { startWorkspaceState, type LoadedBoard } from '../boards/startup.ts';
import { createReplyController } from '../conversation/reply/controller.ts';
import { consoleReplyLog } from '../conversation/reply/deps.ts';
import { createFrameBatch } from '../conversation/reply/frame-batch.ts';
import { createReplyLiveness } from '../conversation/reply/liveness.browser.ts';
import { createAnimationFrames } from '../conversation/reply/frames.browser.ts';
import { builtInPersonaSource, type PersonaSource } from '../conversation/reply/persona.ts';
import { createWordSegmenter } from '../conversation/reply/segmenter.browser.ts';
import type { ReplyController } from '../conversation/reply/types.ts';
import { createSavedSkillCaches } from '../conversation/templates/skill-cache.ts';
import { currentChatEndpoint } from '../conversation/stream/endpoint.ts';
import type { ExperienceMode } from '../frame/edition.ts';
import { pageStore as pagePreferences } from '../frame/local-storage.browser.ts';
import { createUserTurnIdSource } from '../model/ids.ts';
import { TEMPORARY_CONVERSATION_IDS } from '../model/workspace-ids.ts';
import type { Services, WorkspaceSession } from '../surfaces/services/index.ts';

export interface WorkspaceSessionOptions {
  /** The active experience mode, read at every request (the board root passes the current one). */
  experience?: () => ExperienceMode | null;
  /** The persona registry; without one every reply speaks with the default persona. */
  personas?: PersonaSource;
}

// A change the user makes with their own input (a key, a press) reaches the views at once, held
// reply or not: a controlled field must see its new value before its event has ended.
// Input events only (keys, pointer, typing): a save's database events are trusted events too.
const duringUserInput = (): boolean =>
  typeof window !== 'undefined' && typeof UIEvent === 'function' && window.event instanceof UIEvent && window.event.isTrusted;

const reducedMotion = (): boolean =>
  typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

export function createWorkspaceSession(
  services: Pick<Services, 'profile' | 'store' | 'chat'> & Partial<Pick<Services, 'recogniser'>>,
  loadedBoard: LoadedBoard | null,
  policy: string,
  options: WorkspaceSessionOptions = {},
): WorkspaceSession {
  const { store } = services;
  // Bound late: the board asks whether a conversation is busy, and the controller writes the board.
  let replies: ReplyController | null = null;
  // One frame callback for the reply's text and the board's news while a reply streams.
  const frames = createFrameBatch(createAnimationFrames());
  const deliver = (notify: () => void) => (duringUserInput() ? notify() : frames.deliver(notify));
  const board = createBoardStore(startWorkspaceState(loadedBoard, pagePreferences, Date.now()), {
    now: () => Date.now(),
    reducedMotion,
    preferences: pagePreferences,
    isConversationBusy: (conversationId) => replies?.isReplyActiveIn(conversationId) ?? false,
    deliver,
  });
  const autosave = store.connectAutosave(board, policy);
  const workspaces = () => board.getSnapshot().workspaces;
  const temporary = store.temporarySession();
  const skills = createSavedSkillCaches();
  const notes = createSavedNoteLists();

  const controller = createReplyController({
    board: replyBoardOf(board),
    storeFor: (conversationId) => store.storeFor(policy, conversationId, workspaces()),
    chat: services.chat,
    endpoint: currentChatEndpoint,
    experience: options.experience ?? (() => null),
    profile: services.profile,
    personas: options.personas ?? builtInPersonaSource,
    recogniser: services.recogniser ?? null,
    now: () => Date.now(),
    userTurnIds: createUserTurnIdSource(),
    randomUUID: () => crypto.randomUUID(),
    frames,
    segmenter: createWordSegmenter(),
    temporary,
    log: consoleReplyLog,
    skills,
    liveness: createReplyLiveness(),
  });
  replies = controller;

  // Each conversation, when first shown, picks up its thread and settles replies left unfinished.
  controller.openConversation(board.getSnapshot().activeWorkspaceId);
  const stopOpening = board.onChange((previous, next, origin) => {
    if (previous.activeWorkspaceId !== next.activeWorkspaceId) controller.openConversation(next.activeWorkspaceId);
    // Another window's board may bring a reply that window has since stopped running.
    if (origin === 'remote') controller.reviewUnfinished();
  });
  const stopForgetting = temporary.onCleared(() => {
    const cleared = new Set([...TEMPORARY_CONVERSATION_IDS, ...workspaces().filter((workspace) => workspace.ephemeral === true).map((workspace) => workspace.id)]);
    for (const id of cleared) controller.forgetConversation(id);
    skills.cacheFor(store.temporaryMemory).clear();
    notes.listFor(store.temporaryMemory).clear();
  });

  return {
    policy,
    board,
    replies: controller,
    notes,
    deliver,
    dispose() {
      stopOpening();
      stopForgetting();
      controller.dispose();
      void autosave.dispose();
      board.dispose();
    },
  };
}
