export { TailPill } from './tail-pill.tsx';
