// The conversation surface: what fills the main window's conversation frame.
export { ConversationSurface, AI_DISCLOSURE, type ConversationSurfaceProps, type ConversationFrame } from './surface/conversation-surface.tsx';
