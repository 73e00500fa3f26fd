export { PeopleEditor, type PeopleEditorProps } from './people-editor.tsx';
