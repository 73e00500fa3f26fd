// A tool run in the thread. While its approval is pending it asks "Approve once" or "Not now";
// an approval that lapsed or no longer fits the arguments says so and offers nothing to press.
import type { Approval, ToolRun } from '../../../model/audit.ts';
import { APPROVE_ONCE, NOT_NOW, approvalCard } from '../../../privacy/audit.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';
import './approval-card.css';

const SETTLED_APPROVAL: Partial<Record<Approval['state'], string>> = {
  expired: 'Approval expired',
  invalidated: 'Arguments changed',
};

/** Whether the card may still be decided: the run waits and its approval is pending. */
export function approvalOpen(run: ToolRun, approval: Approval | undefined): boolean {
  return run.status === 'approval-required' && approval?.state === 'pending';
}

export function ApprovalCard({ itemId, run, approval }: { itemId: string; run: ToolRun; approval: Approval | undefined }) {
  const actions = useSurfaceActions();
  if (approval && approvalOpen(run, approval)) {
    const card = approvalCard(run, approval);
    return (
      <div className="tool-card" data-state="approval" role="group" aria-label={card.title}>
        <p className="tool-card__title">{card.title}</p>
        <p className="tool-card__line">{card.line}</p>
        <div className="tool-card__actions">
          <button type="button" className="tool-card__approve" onClick={() => actions.decideApproval(itemId, 'approve')}>
            {APPROVE_ONCE}
          </button>
          <button type="button" className="tool-card__decline" onClick={() => actions.decideApproval(itemId, 'cancel')}>
            {NOT_NOW}
          </button>
        </div>
      </div>
    );
  }
  const lapsed = approval && run.status === 'approval-required' ? SETTLED_APPROVAL[approval.state] : undefined;
  return (
    <div className="tool-card" data-state={lapsed ? 'lapsed' : run.status} role="group" aria-label={`Tool run: ${run.purpose}`}>
      <p className="tool-card__title">{run.purpose}</p>
      <p className="tool-card__status">
        <span className="tool-card__dot" aria-hidden="true" />
        {lapsed ?? run.status.replace(/-/g, ' ')}
      </p>
      {run.resultSummary ? <p className="tool-card__line">{run.resultSummary}</p> : null}
    </div>
  );
}
