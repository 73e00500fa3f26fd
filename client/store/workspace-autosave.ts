// The main window's board, kept on the device: every local change of what is saved is written
// 700 ms later through the store policy, turn lifecycles follow each save's result, a pending save
// is written at once when the page goes away or the window is torn down, and a snapshot saved in
// another window is applied to the board without being written back.
import type { BoardStore } from '../boards/board-store.ts';
import { connectBoardAutosave } from '../boards/board-store.ts';
import { createAutosave, type Autosave, type Timers } from '../boards/save-scheduler.ts';
import type { StorePolicies } from './policy.ts';
import type { SnapshotInput } from './snapshot.ts';

export interface WorkspaceAutosaveOptions {
  policies: Pick<StorePolicies, 'persistWorkspaceSnapshot' | 'watchWorkspaceSnapshot' | 'storeFor'>;
  policy: string;
  /** Calls `flush` when the page is hidden or unloaded; returns its dispose. */
  whenPageLeaves(flush: () => void): () => void;
  timers?: Timers;
  delayMs?: number;
}

export interface WorkspaceAutosave {
  autosave: Autosave;
  /** Writes what is pending and lets go of the board. */
  dispose(): Promise<void>;
}

function boardSnapshot(board: BoardStore): SnapshotInput {
  const state = board.getSnapshot();
  return {
    items: state.items,
    workspaces: state.workspaces,
    activeWorkspaceId: state.activeWorkspaceId,
    groupingMode: state.groupingMode,
  };
}

export function connectWorkspaceAutosave(board: BoardStore, options: WorkspaceAutosaveOptions): WorkspaceAutosave {
  const { policies, policy } = options;
  const autosave = createAutosave<SnapshotInput>({
    getItems: () => board.getSnapshot().items,
    setItems: (items) => board.setItems(items),
    snapshot: () => boardSnapshot(board),
    async persist(snapshot) {
      const ended = board.beginSave();
      try {
        return await policies.persistWorkspaceSnapshot(policy, snapshot);
      } finally {
        ended();
      }
    },
    updateTurnLifecycle: (workspaceId, turnId, lifecycle) =>
      policies.storeFor(policy, workspaceId, board.getSnapshot().workspaces).updateTurnLifecycle(turnId, lifecycle),
    ...(options.timers ? { timers: options.timers } : {}),
    ...(options.delayMs !== undefined ? { delayMs: options.delayMs } : {}),
  });
  const disposers = [
    connectBoardAutosave(board, autosave),
    options.whenPageLeaves(() => autosave.flush()),
    policies.watchWorkspaceSnapshot(policy, (snapshot) =>
      board.applyRemote({ items: snapshot.items, workspaces: snapshot.workspaces }),
    ),
  ];
  return {
    autosave,
    async dispose() {
      for (const dispose of disposers) dispose();
      autosave.flush();
      await autosave.idle();
    },
  };
}
