export { ConversationFrame, PlainConversation, type FrameProps } from './conversation-frame.tsx';
