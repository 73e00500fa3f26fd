export { MainWindow, type MainWindowProps, type RenderConversation } from './main-window.tsx';
export type { FrameProps } from './conversation-frame/index.ts';
