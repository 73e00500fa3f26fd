export { PagedSwitchMotion } from './paged-switch.tsx';
