// "Return to now": shown once the reader has scrolled well away from the newest turn, counting
// the turns that arrived meanwhile.
import { tailAnnouncement, tailPillLabel, tailPillText } from '../model/follow.ts';
import { ArrowDownIcon } from '../icons/index.ts';
import './tail-pill.css';

export function TailPill({ arrived, onReturn }: { arrived: number; onReturn(): void }) {
  const text = tailPillText(arrived);
  return (
    <>
      <button type="button" className="tail-pill" aria-label={tailPillLabel(arrived)} onClick={onReturn}>
        {text.count ? (
          <>
            <span className="tail-pill__count">{text.count}</span>
            <span className="tail-pill__dot" aria-hidden="true" />
          </>
        ) : (
          <ArrowDownIcon />
        )}
        <span>{text.text}</span>
      </button>
      <span className="visually-hidden" role="status">{tailAnnouncement(arrived)}</span>
    </>
  );
}
