// Mounts the conversation surface as the board root would: the real board, the real page store
// (memory policy), the demonstration conversations and the real reply controller, whose chat
// requests go to the suite's own HTTP server on the page's origin.
import { createPersonRecogniser } from '../../client/privacy/deidentify/recogniser.ts';
import { createRoot, type Root } from 'react-dom/client';
import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createBoardStore } from '../../client/boards/board-store.ts';
import { replyBoardOf } from '../../client/boards/reply-board.ts';
import { startWorkspaceState } from '../../client/boards/startup.ts';
import { createSavedNoteLists } from '../../client/boards/media-library/saved-notes.ts';
import { createReplyController } from '../../client/conversation/reply/controller.ts';
import { consoleReplyLog } from '../../client/conversation/reply/deps.ts';
import { createAnimationFrames } from '../../client/conversation/reply/frames.browser.ts';
import { builtInPersonaSource } from '../../client/conversation/reply/persona.ts';
import { createWordSegmenter } from '../../client/conversation/reply/segmenter.browser.ts';
import { createPagePersonaStore } from '../../client/conversation/personas/personas.browser.ts';
import { createBrowserChatClient } from '../../client/conversation/stream/chat.browser.ts';
import { resolveChatTransport } from '../../client/conversation/stream/transport.ts';
import { createConnectionCatalogue } from '../../client/connections/probe/connection-catalogue.ts';
import { CapabilityProvider } from '../../client/frame/capability.tsx';
import { experienceHeaders } from '../../client/frame/experience.ts';
import { buildProfile } from '../../client/frame/edition.ts';
import { ExperienceProvider } from '../../client/frame/experience-provider.tsx';
import { desktopHostAdapter } from '../../client/frame/desktop-host.browser.ts';
import { memoryStore } from '../../client/frame/preferences.ts';
import { createUserTurnIdSource } from '../../client/model/ids.ts';
import type { VerevuruzItem, Workspace } from '../../client/model/workspace.ts';
import { fixtureSet } from '../../client/store/fixtures.ts';
import { createPageStore } from '../../client/store/page-store.browser.ts';
import { ConversationSurface } from '../../client/surfaces/conversation/index.ts';
import { ServicesProvider, WorkspaceSessionProvider } from '../../client/surfaces/services/index.ts';
import '../../assets/styles/app.css';

export interface MountOptions {
  conversationId?: string;
  width?: number;
  height?: number;
  inset?: number;
  compact?: boolean;
  /** Extra conversations and items beside the demonstration set. */
  workspaces?: Workspace[];
  items?: VerevuruzItem[];
  /** Only these conversations' items (and the extra ones) are on the board. */
  only?: string[];
}

/**
 * Items written to the page's on-device database and read back as a start reads them, validation
 * and all: records that nothing in the client creates (evidence sources) reach the surface the way
 * stored data would.
 */
export async function throughStore(items: VerevuruzItem[], workspaces: Workspace[]): Promise<VerevuruzItem[]> {
  const store = createPageStore();
  const policy = 'indexeddb-development';
  await store.persistWorkspaceSnapshot(policy, { items, workspaces, activeWorkspaceId: workspaces[0]?.id ?? '', groupingMode: 'status' });
  const opened = await store.openWorkspaceSnapshot(policy);
  return (opened?.items ?? []).filter((item) => items.some((seeded) => seeded.id === item.id));
}

export function mount(options: MountOptions = {}) {
  const now = Date.now();
  const fixtures = fixtureSet(now).filter((member) => !options.only || options.only.includes(member.workspace.id));
  const start = startWorkspaceState(
    {
      items: [...fixtures.flatMap((member) => member.items), ...(options.items ?? [])],
      workspaces: [...fixtures.map((member) => member.workspace), ...(options.workspaces ?? [])],
    },
    memoryStore(),
    now,
  );
  const board = createBoardStore(start, { now: () => Date.now(), reducedMotion: () => false, preferences: memoryStore() });
  const policy = 'memory-incognito';
  const store = createPageStore();
  const chat = createBrowserChatClient();
  const endpoint = resolveChatTransport({ kind: 'remote', origin: location.origin });
  const connections = createConnectionCatalogue({
    profile: buildProfile,
    fetch: (input, init) => fetch(input, init),
    chatUrl: endpoint.endpoint,
    experienceHeaders,
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    onWindowFocus: () => () => undefined,
  });
  const personas = createPagePersonaStore();
  const services = Object.freeze({ profile: buildProfile, host: desktopHostAdapter, store, chat, connections, personas, recogniser: createPersonRecogniser() });
  const storeFor = (conversationId: string) => store.storeFor(policy, conversationId, board.getSnapshot().workspaces);
  const replies = createReplyController({
    board: replyBoardOf(board),
    storeFor,
    chat,
    endpoint,
    experience: () => null,
    profile: buildProfile,
    personas: builtInPersonaSource,
    now: () => Date.now(),
    userTurnIds: createUserTurnIdSource(),
    randomUUID: () => crypto.randomUUID(),
    frames: createAnimationFrames(),
    segmenter: createWordSegmenter(),
    temporary: store.temporarySession(),
    log: consoleReplyLog,
  });
  const autosave = store.connectAutosave(board, policy);
  const session = { policy, board, replies, notes: createSavedNoteLists(), deliver: (notify: () => void) => notify(), dispose: () => replies.dispose() };
  const inset = options.inset ?? 0;
  const width = options.width ?? window.innerWidth;
  const height = options.height ?? window.innerHeight;
  const host = document.createElement('div');
  host.style.cssText = `position:fixed;top:10px;left:${inset}px;width:${width - inset - 10}px;height:${height - 20}px;border-radius:34px;overflow:hidden;box-shadow:0 0 0 1px var(--line);`;
  document.body.append(host);
  const root: Root = createRoot(host);
  let conversationId = options.conversationId ?? 'ws-pocketparley';
  board.setActiveWorkspace(conversationId);
  replies.openConversation(conversationId);
  const render = () =>
    flushSync(() =>
      // Strict, as the app mounts it: every effect is run, cleaned up and run again in development.
      root.render(
        <StrictMode>
        <ServicesProvider services={services}>
          <CapabilityProvider profile={buildProfile}>
            <ExperienceProvider edition={buildProfile.edition} host={desktopHostAdapter} store={memoryStore()}>
              <WorkspaceSessionProvider session={session}>
                <ConversationSurface
                  conversationId={conversationId}
                  frame={{ width: width - inset - 10, height: height - 20, inset, compact: options.compact === true }}
                />
              </WorkspaceSessionProvider>
            </ExperienceProvider>
          </CapabilityProvider>
        </ServicesProvider>
        </StrictMode>,
      ),
    );
  render();
  return {
    board,
    replies,
    store: storeFor(conversationId),
    switchTo(id: string) {
      conversationId = id;
      board.setActiveWorkspace(id);
      replies.openConversation(id);
      render();
    },
    unmount: () => {
      root.unmount();
      void autosave.dispose();
    },
  };
}

export { writeStoredConversationView as writeConversationView } from '../../client/surfaces/conversation/surface/view-preferences.browser.ts';
