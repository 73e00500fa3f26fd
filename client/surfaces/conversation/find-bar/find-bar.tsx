// The bar above the composer while searching: where the current match is, and the steps.
import { FIND_LABEL } from '../model/find.ts';
import { ChevronDownIcon, ChevronUpIcon, CloseIcon } from '../icons/index.ts';
import './find-bar.css';

export function FindBar({ status, canStep, onStep, onClose, phase }: { status: string; canStep: boolean; onStep(direction: 1 | -1): void; onClose(): void; phase: string }) {
  // Pointer presses keep the focus in the composer, where the query is typed.
  const keep = (event: React.MouseEvent) => event.preventDefault();
  return (
    <div className="find-bar" role="search" aria-label={FIND_LABEL} data-phase={phase}>
      <span className="find-bar__status" role="status">{status}</span>
      <button type="button" className="find-bar__button" aria-label="Previous match" title="Previous match" disabled={!canStep} onMouseDown={keep} onClick={() => onStep(-1)}>
        <ChevronUpIcon />
      </button>
      <button type="button" className="find-bar__button" aria-label="Next match" title="Next match" disabled={!canStep} onMouseDown={keep} onClick={() => onStep(1)}>
        <ChevronDownIcon />
      </button>
      <button type="button" className="find-bar__button" aria-label="Close search" title="Close search" onMouseDown={keep} onClick={onClose}>
        <CloseIcon />
      </button>
    </div>
  );
}
