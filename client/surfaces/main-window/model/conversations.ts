// What the main window reads of the board about conversations: which ones it lists, in which
// order, and the last turns each card's miniature draws.
import { orderTurns, countsTowardSequence } from '../../../conversation/turns/ordering.ts';
import { temporaryConversationWorkspace } from '../../../boards/workspace.ts';
import { itemMedia } from '../../../model/workspace.ts';
import type { VerevuruzItem, Workspace } from '../../../model/workspace.ts';
import { isChatConversation, isTemporaryConversation } from '../../../model/workspace-ids.ts';
import type { MiniatureTurn } from './miniature.ts';

export function isConversationWorkspace(workspace: Pick<Workspace, 'id' | 'kind'>): boolean {
  return workspace.kind === 'conversation' || (workspace.kind === undefined && isChatConversation(workspace.id));
}

export interface ListedConversation {
  id: string;
  name: string;
  temporary: boolean;
}

/**
 * The temporary conversation first (its record from the board when it is there, else the
 * built-in one: it always exists), then every other conversation in workspace order.
 */
export function listedConversations(workspaces: readonly Workspace[]): ListedConversation[] {
  const temporary = workspaces.find((workspace) => isTemporaryConversation(workspace.id)) ?? temporaryConversationWorkspace();
  const rest = workspaces.filter((workspace) => isConversationWorkspace(workspace) && !isTemporaryConversation(workspace.id));
  return [temporary, ...rest].map((workspace) => ({
    id: workspace.id,
    name: workspace.name,
    temporary: isTemporaryConversation(workspace.id),
  }));
}

/** Items grouped by the workspace they lie on; one pass serves every card. */
export function itemsByWorkspace(items: readonly VerevuruzItem[]): Map<string, VerevuruzItem[]> {
  const grouped = new Map<string, VerevuruzItem[]>();
  for (const item of items) {
    const list = grouped.get(item.workspaceId);
    if (list) list.push(item);
    else grouped.set(item.workspaceId, [item]);
  }
  return grouped;
}

function sideOf(item: VerevuruzItem): MiniatureTurn['side'] {
  if (item.authorRole !== undefined) return item.authorRole === 'patient' ? 'you' : 'assistant';
  return item.assignedTo === 'R' ? 'you' : 'assistant';
}

/** A conversation's turns in turn order, parked widgets and templates left out. */
export function miniatureTurns(conversationItems: readonly VerevuruzItem[]): MiniatureTurn[] {
  return orderTurns(conversationItems.filter(countsTowardSequence)).map((item) => ({
    side: sideOf(item),
    textLength: (item.content ?? '').trim().length,
    media: itemMedia(item).length > 0 || item.type === 'image' || item.type === 'video',
  }));
}
