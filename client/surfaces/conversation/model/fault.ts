// The words of a reply's failure notice, and of a turn's save state.
import type { GenerationStatus, TurnLifecycle } from '../../../model/turn.ts';

export interface FaultWords {
  label: string;
  text: string;
  /** "Try again", or null when the notice offers nothing to do. */
  action: string | null;
}

export const TRY_AGAIN = 'Try again';
const LOCAL_NOT_RUNNING = 'local connection is not running';

export function faultWords(status: GenerationStatus, reason?: string): FaultWords | null {
  switch (status) {
    case 'stopped':
      return { label: 'Reply stopped', text: 'Stopped', action: null };
    case 'refused':
      return { label: 'The model declined to answer', text: 'Declined to answer', action: TRY_AGAIN };
    case 'failed':
      return {
        label: 'Message failed to send',
        text: reason?.includes(LOCAL_NOT_RUNNING) ? 'Start this model in Settings → Connections, then try again' : 'Failed to send',
        action: TRY_AGAIN,
      };
    default:
      return null;
  }
}

export const retryAnnouncement = (presses: number): string => `Retrying — attempt ${presses}`;

/** What a turn shows of its save state: "Not saved" with a retry, the plain word, or nothing. */
export function lifecycleBadge(
  lifecycle: TurnLifecycle | undefined,
  generation: GenerationStatus | undefined,
): { kind: 'retry'; text: 'Not saved' } | { kind: 'word'; text: string } | null {
  if (generation !== undefined && generation !== 'complete') return null;
  if (lifecycle === undefined || lifecycle === 'stored') return null;
  if (lifecycle === 'failed') return { kind: 'retry', text: 'Not saved' };
  return { kind: 'word', text: lifecycle };
}
