export { TwoPressConfirm, SHARED_CONFIRM_WINDOW_MS, type TwoPressConfirmProps } from './two-press-confirm.tsx';
export { createArming, type Arming } from './arming.ts';
