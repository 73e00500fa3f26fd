// The board store as the reply controller reads and writes it.
import type { ReplyBoard } from '../conversation/reply/deps.ts';
import { isTemporaryWorkspace } from '../model/workspace.ts';
import { isTemporaryConversation } from '../model/workspace-ids.ts';
import type { BoardStore } from './board-store.ts';

export function replyBoardOf(board: BoardStore): ReplyBoard {
  const workspace = (id: string) => board.getSnapshot().workspaces.find((entry) => entry.id === id) ?? null;
  return {
    items: () => board.getSnapshot().items,
    workspace,
    isTemporary: (id) => {
      const record = workspace(id);
      return isTemporaryConversation(id) || (record !== null && isTemporaryWorkspace(record));
    },
    addItem: (item) => board.setItems([...board.getSnapshot().items, item]),
    patchItem: (id, patch) => board.updateItem(id, patch),
    applyRemoteItem: (id, patch) => board.applyRemoteItem(id, patch),
    holdItems: (ids) => board.holdItems(ids),
  };
}
