// The board root: opens the workspace snapshot with the edition's store policy and hands its items
// to the main window. Until then, and around the main window afterwards, a full-window container
// in the canvas colour that names the active experience.
import { useEffect, useState } from 'react';
import type { VerevuruzItem } from '../../boards/workspace.ts';
import { useStorePolicy } from '../capability.tsx';
import { useExperience } from '../experience-provider.tsx';
import { openWorkspaceSnapshot, saveStatusSource } from '../../store/store.browser.ts';
import { StorageBanner } from '../../store/storage-banner.tsx';
import { firstBoardItems } from './first-board.ts';

interface LoadedBoard {
  policy: string;
  items: VerevuruzItem[];
}

/** The first board for a policy; a load that finishes after the root is gone is dropped. */
function useFirstBoard(policy: string): LoadedBoard | null {
  const [loaded, setLoaded] = useState<LoadedBoard | null>(null);
  useEffect(() => {
    let current = true;
    void openWorkspaceSnapshot(policy).then((snapshot) => {
      if (current) setLoaded({ policy, items: snapshot ? snapshot.items : firstBoardItems(Date.now()) });
    });
    return () => {
      current = false;
    };
  }, [policy]);
  // A result for another store policy than the one in force now is not this board.
  return loaded && loaded.policy === policy ? loaded : null;
}

export function BoardRoot() {
  const policy = useStorePolicy();
  const { activeMode } = useExperience();
  const board = useFirstBoard(policy);
  return (
    <>
      <div className="board-root" data-experience={activeMode ?? 'unresolved'} data-board={board ? 'ready' : 'loading'}>
        {/* The main window renders here with board.items once it is part of the build. */}
      </div>
      <StorageBanner status={saveStatusSource(policy)} />
    </>
  );
}
