// The list of people that "@" offers in the composer, and the suggestion to turn a typed full
// name into a mention.
import type { Participant } from '../../../model/participant.ts';
import { MENTION_PICKER_LABEL, mentionRow, type ConversionSuggestion } from '../../../privacy/participants.ts';
import './mention-picker.css';

export function MentionPicker({ id, matches, highlight, onChoose }: { id: string; matches: readonly Participant[]; highlight: number; onChoose(participant: Participant): void }) {
  return (
    <ul className="mention-picker" id={id} role="listbox" aria-label={MENTION_PICKER_LABEL}>
      {matches.map((participant, index) => {
        const row = mentionRow(participant);
        return (
          <li
            key={participant.id}
            id={`${id}-${index}`}
            role="option"
            aria-selected={index === highlight}
            className="mention-picker__row"
            // Keeps the composer's focus, so the choice lands where the caret is.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onChoose(participant)}
          >
            <span className="mention-picker__text">
              <span className="mention-picker__mention">{row.mention}</span>
              <span className="mention-picker__detail">{row.detail}</span>
            </span>
            <span className="mention-picker__tag">{row.tag}</span>
          </li>
        );
      })}
    </ul>
  );
}

export function ConversionHint({ suggestion, onAccept }: { suggestion: ConversionSuggestion; onAccept(): void }) {
  return (
    <div className="conversion-hint" role="status">
      <span>{suggestion.text}</span>
      <button type="button" onMouseDown={(event) => event.preventDefault()} onClick={onAccept}>
        {suggestion.action}
      </button>
    </div>
  );
}
