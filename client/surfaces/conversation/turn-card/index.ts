export { TurnCard, WAITING_LABEL, EDIT_FIELD_LABEL, type TurnCardProps } from './turn-card.tsx';
