// A reply's failure under the turn it concerns: what happened, and "Try again" where trying again
// can help.
import { useRef } from 'react';
import { faultNotice, isFaultStatus, retryAnnouncement } from '../../../conversation/reply/failures.ts';
import type { GenerationStatus } from '../../../model/turn.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';
import './fault-notice.css';

export function FaultNotice({ status, reason, retryTurnId, disabledReason }: { status: GenerationStatus; reason?: string | undefined; retryTurnId: string; disabledReason: string | null }) {
  const actions = useSurfaceActions();
  const presses = useRef(0);
  if (!isFaultStatus(status)) return null;
  const words = faultNotice(status, reason);
  return (
    <div className="fault-notice" role="group" aria-label={words.label} data-status={status}>
      <span className="fault-notice__dot" aria-hidden="true" />
      <span className="fault-notice__text">{words.text}</span>
      {words.action ? (
        <button
          type="button"
          className="fault-notice__action"
          disabled={disabledReason !== null}
          title={disabledReason ?? undefined}
          onClick={() => {
            presses.current += 1;
            actions.retry(retryTurnId);
            actions.announce(retryAnnouncement(presses.current));
          }}
        >
          {words.action}
        </button>
      ) : null}
    </div>
  );
}
