export { Deck } from './deck.tsx';
