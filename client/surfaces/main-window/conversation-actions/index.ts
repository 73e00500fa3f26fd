export { ConversationActions } from './conversation-actions.tsx';
