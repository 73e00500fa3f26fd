// The ids of the workspaces the client always keeps, how conversations are told apart, and the
// authors turns may carry.

export const PRODUCT_NAME = 'Halvera One';

export const LIBRARY_HOME_ID = 'ws-default';
export const VIDEO_LIBRARY_ID = 'ws-clipvane';
export const DELETED_SPACE_ID = 'ws-deleted';
export const SUPPORT_BOARD_ID = 'ws-support';

/** The author the local user's turns carry when the conversation has no patient participant. */
export const LOCAL_DEVELOPMENT_USER = 'local-development-user';

export const ASSISTANT_AUTHOR_ID = 'assistant';
export const UNKNOWN_AUTHOR_ID = 'unknown';

export const DEFAULT_CONVERSATION_ID = 'ws-pocketparley';
export const TEMPORARY_CONVERSATION_ID = 'chat-incognito';
/** The ids that always name the temporary conversation, whatever its record says. */
export const TEMPORARY_CONVERSATION_IDS: readonly string[] = ['chat-incognito', 'incognito', 'incognito-temp'];

export function isTemporaryConversation(workspaceId: string): boolean {
  return TEMPORARY_CONVERSATION_IDS.includes(workspaceId);
}

export function isChatConversation(workspaceId: string): boolean {
  return (
    workspaceId === DEFAULT_CONVERSATION_ID ||
    isTemporaryConversation(workspaceId) ||
    workspaceId.startsWith('chat-')
  );
}

