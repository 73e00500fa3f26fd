// The board root: opens the workspace snapshot with the edition's store policy and hands the whole
// loaded board (items and workspaces) to the main window. Until then, and around the main window
// afterwards, a full-window container in the canvas colour that names the active experience.
import { useEffect, useState } from 'react';
import { createBoardStore, type BoardStore } from '../boards/board-store.ts';
import { startWorkspaceState, type LoadedBoard } from '../boards/startup.ts';
import { useStorePolicy } from '../frame/capability.tsx';
import { useExperience } from '../frame/experience-provider.tsx';
import { pageStore } from '../frame/local-storage.browser.ts';
import { MainWindow } from '../surfaces/main-window/index.ts';
import { prefersReducedMotion } from '../surfaces/main-window/reduced-motion.browser.ts';
import { useServices } from '../surfaces/services/index.ts';
import { StorageBanner } from '../surfaces/storage-banner/index.ts';
import { firstBoard } from './first-board.ts';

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

/** One in-memory board per loaded snapshot, saved through the store while it lives. */
function useBoardStore(policy: string, loaded: LoadedBoard | null): BoardStore | null {
  const { store } = useServices();
  const [open, setOpen] = useState<{ loaded: LoadedBoard; board: BoardStore } | null>(null);
  useEffect(() => {
    if (!loaded) return;
    const board = createBoardStore(startWorkspaceState(loaded, pageStore, Date.now()), {
      now: () => Date.now(),
      reducedMotion: prefersReducedMotion,
      preferences: pageStore,
    });
    const autosave = store.connectAutosave(board, policy);
    setOpen({ loaded, board });
    return () => {
      void autosave.dispose();
      board.dispose();
    };
  }, [loaded, policy, store]);
  return open && open.loaded === loaded ? open.board : null;
}

export function BoardRoot() {
  const policy = useStorePolicy();
  const { activeMode } = useExperience();
  const { store, host } = useServices();
  const loaded = useFirstBoard(policy);
  const board = useBoardStore(policy, loaded);
  return (
    <>
      <div className="board-root" data-experience={activeMode ?? 'unresolved'} data-board={board ? 'ready' : 'loading'}>
        {board ? <MainWindow board={board} host={host} /> : null}
      </div>
      <StorageBanner status={store.saveStatusSource(policy)} />
    </>
  );
}
