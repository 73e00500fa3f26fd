// The board root: opens the workspace snapshot with the edition's store policy, makes the workspace
// session (board, autosave, reply controller) for it and hands it to the main window, whose frames
// the conversation surface fills. Until then, and around the main window afterwards, a full-window
// container in the canvas colour that names the active experience.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { LoadedBoard } from '../boards/startup.ts';
import type { ExperienceMode } from '../frame/edition.ts';
import { useStorePolicy } from '../frame/capability.tsx';
import { useExperience } from '../frame/experience-provider.tsx';
import { ChartSheet } from '../surfaces/chart/index.ts';
import { ConversationSurface } from '../surfaces/conversation/index.ts';
import { MainWindow, type RenderConversation, type RenderSheets } from '../surfaces/main-window/index.ts';
import { SettingsSheet } from '../surfaces/settings/index.ts';
import { useServices, WorkspaceSessionProvider, type WorkspaceSession } from '../surfaces/services/index.ts';
import { StorageBanner } from '../surfaces/storage-banner/index.ts';
import { firstBoard } from './first-board.ts';
import { createWorkspaceSession } from './workspace-session.browser.ts';
import { replyPersonasOf } from '../conversation/personas/index.ts';

interface OpenedBoard {
  policy: string;
  board: LoadedBoard;
}

/** The first board for a policy; a load that finishes after the root is gone is dropped. */
function useFirstBoard(policy: string): LoadedBoard | null {
  const { store } = useServices();
  const [opened, setOpened] = useState<OpenedBoard | null>(null);
  useEffect(() => {
    let current = true;
    void store.openWorkspaceSnapshot(policy).then((snapshot) => {
      if (current) setOpened({ policy, board: snapshot ?? firstBoard(Date.now()) });
    });
    return () => {
      current = false;
    };
  }, [policy, store]);
  // A result for another store policy than the one in force now is not this board.
  return opened && opened.policy === policy ? opened.board : null;
}

/** One workspace session (board, autosave, reply controller) per loaded snapshot and policy. */
function useSession(policy: string, loaded: LoadedBoard | null, experience: () => ExperienceMode | null): WorkspaceSession | null {
  const services = useServices();
  const [open, setOpen] = useState<{ loaded: LoadedBoard; session: WorkspaceSession } | null>(null);
  useEffect(() => {
    if (!loaded) return;
    const session = createWorkspaceSession(services, loaded, policy, { experience, personas: replyPersonasOf(services.personas) });
    setOpen({ loaded, session });
    return () => session.dispose();
  }, [loaded, policy, services, experience]);
  return open && open.loaded === loaded && open.session.policy === policy ? open.session : null;
}

const renderConversation: RenderConversation = (conversationId, frame, compactControls) => (
  <ConversationSurface conversationId={conversationId} frame={frame} compactControls={compactControls} />
);

const renderSheets: RenderSheets = (sheet, close, frame) => (
  <>
    {/* The chart first: a chart closing for the settings gives the page back before settings takes it. */}
    <ChartSheet workspaceId={sheet.kind === 'chart' ? sheet.workspaceId : null} frame={frame} onClose={close} />
    <SettingsSheet open={sheet.kind === 'settings'} onClose={close} />
  </>
);

export function BoardRoot() {
  const policy = useStorePolicy();
  const { activeMode } = useExperience();
  const { store, host } = useServices();
  const loaded = useFirstBoard(policy);
  // Read at every request, so a change of experience reaches replies already under way.
  const mode = useRef(activeMode);
  mode.current = activeMode;
  const experience = useCallback(() => mode.current, []);
  const session = useSession(policy, loaded, experience);
  return (
    <>
      <div className="board-root" data-experience={activeMode ?? 'unresolved'} data-board={session ? 'ready' : 'loading'}>
        {session ? (
          <WorkspaceSessionProvider session={session}>
            <MainWindow board={session.board} host={host} renderConversation={renderConversation} renderSheets={renderSheets} />
          </WorkspaceSessionProvider>
        ) : null}
      </div>
      <StorageBanner status={store.saveStatusSource(policy)} deliver={session?.deliver} />
    </>
  );
}
