// Deleting a conversation: it leaves the list, and its items wait in the Deleted space remembering
// where they came from, so that undo can bring them back and nothing ever lands in another
// conversation.
import { isoTime } from '../model/ids.ts';
import { isTemporaryWorkspace, type VerevuruzItem, type Workspace } from '../model/workspace.ts';
import { DELETED_SPACE_ID, isChatConversation } from '../model/workspace-ids.ts';

/** The conversations the list shows, in list order; the temporary one is not among them. */
export function conversationsShown(workspaces: readonly Workspace[]): Workspace[] {
  return workspaces.filter(
    (workspace) => (workspace.kind === 'conversation' || isChatConversation(workspace.id)) && !isTemporaryWorkspace(workspace),
  );
}

/** The conversation that takes over when this one goes: the next in the list, else the previous. */
export function neighbourConversation(shown: readonly Workspace[], id: string): string {
  const at = shown.findIndex((workspace) => workspace.id === id);
  return (shown[at + 1] ?? shown[at - 1] ?? shown[0])!.id;
}

export function moveIntoDeletedSpace(
  items: readonly VerevuruzItem[],
  conversationId: string,
  now: number,
): { items: VerevuruzItem[]; movedIds: string[] } {
  const movedIds: string[] = [];
  const deletedAt = isoTime(now);
  const next = items.map((item) => {
    if (item.workspaceId !== conversationId) return item;
    movedIds.push(item.id);
    return { ...item, workspaceId: DELETED_SPACE_ID, previousWorkspaceId: conversationId, deletedAt };
  });
  return { items: next, movedIds };
}

export function returnFromDeletedSpace(
  items: readonly VerevuruzItem[],
  movedIds: readonly string[],
  conversationId: string,
): VerevuruzItem[] {
  const moved = new Set(movedIds);
  return items.map((item) => {
    if (!moved.has(item.id) || item.workspaceId !== DELETED_SPACE_ID) return item;
    const { previousWorkspaceId: _from, deletedAt: _at, ...rest } = item;
    return { ...rest, workspaceId: conversationId };
  });
}
