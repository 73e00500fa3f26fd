// Mounts the conversation surface with the real board, the real page store (memory policy), the
// demonstration conversations and a scripted stand-in for the reply controller.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { createBoardStore } from '../../client/boards/board-store.ts';
import { startWorkspaceState } from '../../client/boards/startup.ts';
import { createBrowserChatClient } from '../../client/conversation/stream/chat.browser.ts';
import { CapabilityProvider } from '../../client/frame/capability.tsx';
import { buildProfile } from '../../client/frame/edition.ts';
import { ExperienceProvider } from '../../client/frame/experience-provider.tsx';
import { desktopHostAdapter } from '../../client/frame/desktop-host.browser.ts';
import { memoryStore } from '../../client/frame/preferences.ts';
import type { VerevuruzItem, Workspace } from '../../client/model/workspace.ts';
import { fixtureSet } from '../../client/store/fixtures.ts';
import { createPageStore } from '../../client/store/page-store.browser.ts';
import { ConversationSurface } from '../../client/surfaces/conversation/index.ts';
import { ServicesProvider, WorkspaceSessionProvider } from '../../client/surfaces/services/index.ts';
import { createScriptedReplies } from '../support/scripted-replies.ts';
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
}

export function mount(options: MountOptions = {}) {
  const now = Date.parse('2026-05-01T09:00:00.000Z');
  const fixtures = fixtureSet(now);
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
  const services = Object.freeze({ profile: buildProfile, host: desktopHostAdapter, store, chat: createBrowserChatClient() });
  const replies = createScriptedReplies(board, store.storeFor(policy, 'x', start.workspaces));
  const session = { policy, board, replies, dispose: () => undefined };
  const inset = options.inset ?? 0;
  const width = options.width ?? window.innerWidth;
  const height = options.height ?? window.innerHeight;
  const host = document.createElement('div');
  host.style.cssText = `position:fixed;top:10px;left:${inset}px;width:${width - inset - 10}px;height:${height - 20}px;border-radius:34px;overflow:hidden;`;
  document.body.append(host);
  const root: Root = createRoot(host);
  let conversationId = options.conversationId ?? 'ws-pocketparley';
  board.setActiveWorkspace(conversationId);
  const render = () =>
    flushSync(() =>
      root.render(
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
        </ServicesProvider>,
      ),
    );
  render();
  return {
    board,
    replies,
    store: store.storeFor(policy, conversationId, start.workspaces),
    switchTo(id: string) {
      conversationId = id;
      board.setActiveWorkspace(id);
      render();
    },
    unmount: () => root.unmount(),
  };
}
