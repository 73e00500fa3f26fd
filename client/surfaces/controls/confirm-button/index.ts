export { ConfirmButton, confirmWindowMs, type ConfirmButtonProps } from './confirm-button.tsx';
