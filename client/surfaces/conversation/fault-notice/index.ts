export { FaultNotice } from './fault-notice.tsx';
