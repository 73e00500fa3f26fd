// The conversation chart, for the board root's sheets.
//
// - `ChartSheet` ({ workspaceId, frame, onClose }): the "Conversation details" dialog over the
//   conversation frame (`frame`, as the main window hands it to its sheets). Render it always and
//   pass the open chart's workspace id, or null while none is open; it plays its closing motion
//   itself. Inside the main window and a workspace session only: it reads the board, the reply
//   controller's models and the store through them. A library board's chart is not drawn.
export { ChartSheet, type ChartSheetProps } from './sheet/chart-sheet.tsx';
