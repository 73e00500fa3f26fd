// The review before sending: the message as it will leave this computer, placeholders marked. A
// replacement that is no registered participant may be sent as written, for this message only;
// a person found who is no participant may be added as one.
import { useEffect, useId, useState } from 'react';
import type { MessagePreview } from '../../../conversation/reply/types.ts';
import { PillButton } from '../../controls/pill-button/index.ts';
import { ModalDialog } from '../modal/index.ts';
import { kindWords, reviewSegments, reviewTexts, strangersIn, toggleKept } from '../model/review.ts';
import './send-review.css';

export interface SendReviewProps {
  /** Assembles the message as it would be sent with these finds kept in clear. */
  preview(keepInClear: readonly string[]): Promise<MessagePreview | null>;
  /** Changes whenever what the preview reads changes (the people of the conversation). */
  version: unknown;
  onSend(keepInClear: readonly string[]): void;
  onAddParticipant(name: string): void;
  onClose(): void;
}

export function SendReview({ preview, version, onSend, onAddParticipant, onClose }: SendReviewProps) {
  const [kept, setKept] = useState<string[]>([]);
  const [shown, setShown] = useState<MessagePreview | null | 'loading'>('loading');
  const titleId = useId();

  useEffect(() => {
    let current = true;
    void preview(kept).then(
      (result) => current && setShown(result),
      () => current && setShown(null),
    );
    return () => {
      current = false;
    };
  }, [preview, kept, version]);

  const ready = shown !== 'loading' && shown !== null;
  const segments = ready ? reviewSegments(shown.content, shown.redactions) : [];
  const strangers = ready ? strangersIn(shown.content, shown.unregisteredPeople) : [];

  return (
    <ModalDialog label={reviewTexts.title} onClose={onClose} className="send-review">
      <div className="modal-dialog__body" aria-labelledby={titleId}>
        <h2 id={titleId} className="modal-dialog__title">{reviewTexts.title}</h2>
        <p className="modal-dialog__lead">{reviewTexts.lead}</p>
        <div className="send-review__message" role="document" aria-label="Message as sent" aria-busy={shown === 'loading'}>
          {shown === 'loading' ? (
            <span className="send-review__quiet">{reviewTexts.loading}</span>
          ) : shown === null ? (
            <span className="send-review__quiet">{reviewTexts.empty}</span>
          ) : (
            segments.map((segment, index) =>
              segment.type === 'text' ? (
                <span key={index}>{segment.text}</span>
              ) : (
                <span key={index} className="send-review__placeholder" data-kind={segment.kind}>
                  <mark title={`${segment.original} · ${kindWords[segment.kind]}`}>{segment.placeholder}</mark>
                  {segment.undoable ? (
                    <button
                      type="button"
                      className="send-review__undo"
                      aria-label={`${reviewTexts.keep}: ${segment.original}`}
                      onClick={() => setKept((current) => toggleKept(current, segment.original))}
                    >
                      {reviewTexts.keep}
                    </button>
                  ) : null}
                </span>
              ),
            )
          )}
        </div>
        {kept.length > 0 ? (
          <section className="send-review__group" aria-label={reviewTexts.keptHeading}>
            <h3>{reviewTexts.keptHeading}</h3>
            <ul>
              {kept.map((original) => (
                <li key={original.toLowerCase()}>
                  <span className="send-review__clear">{original}</span>
                  <PillButton size="small" aria-label={`${reviewTexts.replace}: ${original}`} onClick={() => setKept((current) => toggleKept(current, original))}>
                    {reviewTexts.replace}
                  </PillButton>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
        {strangers.length > 0 ? (
          <section className="send-review__group" aria-label={reviewTexts.peopleHeading}>
            <h3>{reviewTexts.peopleHeading}</h3>
            <ul>
              {strangers.map((person) => (
                <li key={person.placeholder}>
                  <span>
                    <mark>{person.placeholder}</mark> {person.original}
                  </span>
                  <PillButton size="small" aria-label={`${reviewTexts.addParticipant}: ${person.original}`} onClick={() => onAddParticipant(person.original)}>
                    {reviewTexts.addParticipant}
                  </PillButton>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
        <div className="modal-dialog__actions">
          <PillButton onClick={onClose}>{reviewTexts.close}</PillButton>
          <PillButton tone="accent" disabled={!ready} onClick={() => onSend(kept)}>
            {reviewTexts.send}
          </PillButton>
        </div>
      </div>
    </ModalDialog>
  );
}
