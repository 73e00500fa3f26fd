export { MainWindow, type MainWindowProps, type RenderConversation, type RenderSheets } from './main-window.tsx';
export type { Sheet } from './model/navigation-state.ts';
export type { FrameProps } from './conversation-frame/index.ts';
export { useWindowCommands, type WindowCommands } from './navigation-context.tsx';
export type { ConversationGate } from './model/navigation.ts';
export type { FrameGeometry } from './model/geometry.ts';
