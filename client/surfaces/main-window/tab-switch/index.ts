export { TabSwitch } from './tab-switch.tsx';
