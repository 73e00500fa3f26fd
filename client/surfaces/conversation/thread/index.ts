export { Thread, type ThreadHandle, type ThreadProps } from './thread.tsx';
