// A state at a glance: a coloured dot and a short word in the label style.
import '../label-text/label-text.css';
import './status-badge.css';

export type BadgeState = 'ok' | 'warn' | 'error' | 'unknown';

export function StatusBadge(props: { state: BadgeState; label: string; className?: string }) {
  return (
    <span className={['status-badge', 'label-text', props.className].filter(Boolean).join(' ')} data-state={props.state}>
      <span className="status-badge__dot" aria-hidden="true" />
      {props.label}
    </span>
  );
}
