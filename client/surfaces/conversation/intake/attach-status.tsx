// The attach menu's line while what was picked from it is read, or why it could not be.
import type { AttachPickStatus } from './attach-source.ts';

export function AttachStatus({ status, onChooseAgain }: { status: AttachPickStatus; onChooseAgain(): void }) {
  if (status.kind === 'reading') {
    return (
      <p className="attach-status" data-state="reading" role="status">
        <span className="attach-status__spinner" aria-hidden="true" />
        {`Reading ${status.name}…`}
      </p>
    );
  }
  if (status.kind === 'failed') {
    return (
      <div className="attach-status" data-state="failed" role="alert">
        <span className="attach-status__message">{status.message}</span>
        <button type="button" className="attach-status__again" onClick={onChooseAgain}>
          Choose again
        </button>
      </div>
    );
  }
  return null;
}
