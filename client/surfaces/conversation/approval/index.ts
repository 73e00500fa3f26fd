export { ApprovalCard, approvalOpen } from './approval-card.tsx';
