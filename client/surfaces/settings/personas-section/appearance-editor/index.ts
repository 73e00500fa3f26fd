export { AppearanceEditor, type AppearanceEditorProps } from './appearance-editor.tsx';
