// The round control beside a card that carries an evidence source: it selects the card's item for
// comparison and shows that it is selected.
import type { ItemSelection } from './selection-context.tsx';

export const SELECT_FOR_COMPARISON = 'Select for comparison';

export function SelectControl({ selection, side }: { selection: ItemSelection; side: 'you' | 'assistant' }) {
  if (!selection.offersControl) return null;
  return (
    <button
      type="button"
      className="evidence-select"
      data-side={side}
      aria-label={SELECT_FOR_COMPARISON}
      aria-pressed={selection.selected}
      title={selection.selected ? 'Selected for comparison' : SELECT_FOR_COMPARISON}
      onClick={selection.toggle}
    >
      <svg width="14" height="14" viewBox="0 0 20 20" fill="none" stroke="currentColor" strokeWidth={2.2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" focusable="false">
        <path d="M5 10.5l3.2 3.2L15 7" />
      </svg>
    </button>
  );
}
