import './option-card.css';

/** The class of a framed choice with a line of detail; its chosen state is aria-pressed or aria-checked. */
export const optionCardClass = 'option-card';
