// "Make into template", for every surface that offers it (the deck's conversation actions, the
// conversation chart): writes the offer into the conversation, where its question set is answered.
import { useCallback } from 'react';
import { isChatConversation } from '../../model/workspace-ids.ts';
import { useWorkspaceSession } from '../services/index.ts';

export const MAKE_INTO_TEMPLATE = 'Make into template';
export const MAKE_INTO_TEMPLATE_DETAIL = 'Turn what happened here into a skill you can run again';

/** False when the id names no conversation; the caller then leaves its surface as it is. */
export function useMakeIntoTemplate(): (conversationId: string) => boolean {
  const { replies, board } = useWorkspaceSession();
  return useCallback(
    (conversationId: string) => {
      const record = board.getSnapshot().workspaces.find((workspace) => workspace.id === conversationId);
      if (!isChatConversation(conversationId) && record?.kind !== 'conversation') return false;
      replies.makeTemplateOffer(conversationId);
      return true;
    },
    [replies, board],
  );
}
