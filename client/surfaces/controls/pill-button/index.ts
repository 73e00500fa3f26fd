export { PillButton, type PillButtonProps, type PillTone } from './pill-button.tsx';
