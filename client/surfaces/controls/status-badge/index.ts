export { StatusBadge, type BadgeState } from './status-badge.tsx';
