// The files being taken in, above the composer's attachments: a dropped file waiting to be
// released, a file being read, or one that failed with its message, "Retry" and "Remove".
import type { IntakeImport } from '../../../boards/intake/index.ts';
import './intake.css';

export interface IntakeRowsProps {
  imports: readonly IntakeImport<File>[];
  onRetry(mediaId: string): void;
  onRemove(mediaId: string): void;
}

function rowText(entry: IntakeImport<File>): string {
  switch (entry.phase) {
    case 'intent':
      return entry.media.detail;
    case 'queued':
      return 'Waiting to be read';
    case 'loading':
      return `Reading ${entry.media.name}…`;
    case 'committing':
      return 'Adding to the draft';
    case 'failed':
      return entry.message;
  }
}

export function IntakeRows({ imports, onRetry, onRemove }: IntakeRowsProps) {
  if (imports.length === 0) return null;
  return (
    <ul className="intake-rows" aria-label="Files being added">
      {imports.map((entry) => (
        <li
          key={entry.media.id}
          className="intake-row"
          data-phase={entry.phase}
          data-intake-object={entry.media.id}
          tabIndex={-1}
        >
          <span className="intake-row__badge" aria-hidden="true">
            {entry.media.kind === 'INTAKE' ? '' : entry.media.kind}
          </span>
          <span className="intake-row__text">
            <span className="intake-row__name">{entry.media.name}</span>
            <span className="intake-row__detail">
              {rowText(entry)}
            </span>
          </span>
          {entry.phase === 'failed' ? (
            <span className="intake-row__actions">
              <button type="button" onClick={() => onRetry(entry.media.id)}>
                Retry
              </button>
              <button type="button" onClick={() => onRemove(entry.media.id)}>
                Remove
              </button>
            </span>
          ) : null}
        </li>
      ))}
    </ul>
  );
}
