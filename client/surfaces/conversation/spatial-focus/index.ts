export { SpatialFocus, CLOSE_FOCUS_LABEL, type SpatialFocusProps } from './spatial-focus.tsx';
export { FocusButton } from './focus-button.tsx';
export { useSpatialFocus, type SpatialFocusBinding } from './use-spatial-focus.tsx';
