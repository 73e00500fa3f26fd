export { ConversationList, useEdgeFade } from './conversation-list.tsx';
export { Miniature, useMiniature } from './conversation-card.tsx';
