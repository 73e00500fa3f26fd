export { PersonaRow, type PersonaRowProps } from './persona-row.tsx';
