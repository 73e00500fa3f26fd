export { PillButton, type PillButtonProps } from './pill-button.tsx';
