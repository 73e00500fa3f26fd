export { ConversationFrame, PlainConversation, frameSize, type FrameProps } from './conversation-frame.tsx';
export { FrameShadow } from './frame-shadow.tsx';
