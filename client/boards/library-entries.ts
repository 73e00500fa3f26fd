// What a library board lists. The Library home gathers the cards that belong to no other board
// and, as virtual entries, every media object sent in a conversation; any other board lists its
// own cards. Virtual entries are made on the fly and never stored.
import { LIBRARY_HOME_ID, isChatConversation } from '../model/workspace-ids.ts';
import { itemMedia, type VerevuruzItem, type Workspace } from '../model/workspace.ts';
import { isLibraryBoard } from './workspace.ts';

export const LIBRARY_MEDIA_PREFIX = 'library-media:';

const isConversation = (workspace: Pick<Workspace, 'id' | 'kind'>) =>
  workspace.kind === 'conversation' || (workspace.kind === undefined && isChatConversation(workspace.id));

const live = (item: VerevuruzItem) => item.isIdle !== true && item.isTemplate !== true;

/** The board's entries in listing order: cards first, then (on the home) the conversations' media. */
export function libraryEntries(boardId: string, workspaces: readonly Workspace[], items: readonly VerevuruzItem[]): VerevuruzItem[] {
  if (boardId !== LIBRARY_HOME_ID) return items.filter((item) => item.workspaceId === boardId);
  const byId = new Map(workspaces.map((workspace) => [workspace.id, workspace]));
  const elsewhere = (item: VerevuruzItem) => {
    const workspace = byId.get(item.workspaceId);
    return !workspace || (!isConversation(workspace) && !isLibraryBoard(workspace));
  };
  const cards = items.filter((item) => item.type !== 'widget' && (item.workspaceId === LIBRARY_HOME_ID || (item.deletedAt === undefined && elsewhere(item))));
  // This build has no built-in library documents, so none stand between the cards and the media.
  const media: VerevuruzItem[] = [];
  for (const conversation of workspaces.filter(isConversation)) {
    for (const item of items) {
      if (item.workspaceId !== conversation.id || !live(item)) continue;
      for (const entry of itemMedia(item)) {
        media.push({
          id: `${LIBRARY_MEDIA_PREFIX}${conversation.id}:${entry.id}`,
          workspaceId: LIBRARY_HOME_ID,
          type: entry.type,
          name: entry.name,
          title: entry.name,
          content: conversation.name,
          description: '',
          status: 'noted',
          createdAt: '',
          attachment: entry,
        });
      }
    }
  }
  return [...cards, ...media];
}
