// Activity: how many turns, by whom, since when, and the bars of when they happened.
import { LabelText } from '../../controls/label-text/index.ts';
import type { ConversationDigest } from '../model/digest.ts';
import { barHeights } from '../model/histogram.ts';
import { chartTexts, rolesLine, sinceLine } from '../model/texts.ts';
import { useCountUp } from './count-up.tsx';

export function VitalsTile({ digest, tall }: { digest: ConversationDigest; tall: boolean }) {
  const { turns } = digest;
  const shown = useCountUp(turns.total);
  const roles = rolesLine(turns.byRole);
  const since = sinceLine(turns.first, turns.last, new Date());
  return (
    <div className="vitals-tile">
      <div className="vitals-tile__head">
        <LabelText className="chart-tile__eyebrow">TURNS</LabelText>
        <span className="chart-figure" aria-label={String(turns.total)}>
          {shown}
        </span>
      </div>
      <div className="vitals-tile__lines">
        {roles ? <span className="chart-tile__line">{roles}</span> : null}
        {since ? <span className="chart-tile__caption">{since}</span> : null}
      </div>
      {tall ? (
        <div className="vitals-tile__bars" role="img" aria-label={chartTexts.activityBars}>
          {barHeights(turns.activity.bins).map((height, i) => (
            <span key={i} className="vitals-tile__bar" data-empty={turns.activity.bins[i] === 0 || undefined} style={{ height: `${height}%` }} />
          ))}
        </div>
      ) : null}
    </div>
  );
}
