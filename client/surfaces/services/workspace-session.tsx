// The open workspace: the in-memory board the main window owns and the reply controller that
// writes into it. Made once the snapshot has loaded (the board root does it) and handed down by
// context, so the main window and the conversation surface share exactly one of each.
import { createContext, useContext, type ReactNode } from 'react';
import type { BoardStore } from '../../boards/board-store.ts';
import type { ReplyController } from '../../conversation/reply/types.ts';
import type { SavedNoteLists } from '../../boards/media-library/saved-notes.ts';

export interface WorkspaceSession {
  /** The store policy the board was opened with. */
  readonly policy: string;
  readonly board: BoardStore;
  readonly replies: ReplyController;
  /** The saved notes of each store, read once per store and kept for the session. */
  readonly notes: SavedNoteLists;
  /**
   * Hands a store's news to its views as the board's own news goes: at the next display frame while
   * a reply streams (so a frame commits once, whatever changed), at once during user input.
   */
  deliver(notify: () => void): void;
  /** Cancels timers and subscriptions the session made. */
  dispose(): void;
}

const WorkspaceSessionContext = createContext<WorkspaceSession | null>(null);

export function WorkspaceSessionProvider(props: { session: WorkspaceSession; children?: ReactNode }) {
  return <WorkspaceSessionContext.Provider value={props.session}>{props.children}</WorkspaceSessionContext.Provider>;
}

export function useWorkspaceSession(): WorkspaceSession {
  const session = useContext(WorkspaceSessionContext);
  if (session === null) throw new Error('useWorkspaceSession() was called outside the board root');
  return session;
}
