// Activity: how many turns, by whom, since when, and the bars of when they happened.
import { LabelText } from '../../controls/label-text/index.ts';
import { barHeights } from '../model/histogram.ts';
import type { ChartDigest } from '../model/tiles.ts';
import { chartTexts, rolesLine, sinceLine } from '../model/texts.ts';
import { useCountUp } from './count-up.tsx';

/** A conversation counts its turns and who wrote them; a board its cards. */
function vitalsOf(digest: ChartDigest) {
  if (digest.scope === 'board') return { label: 'CARDS', total: digest.cards, roles: '', first: digest.first, last: digest.last, activity: digest.activity };
  const { turns } = digest;
  return { label: 'TURNS', total: turns.total, roles: rolesLine(turns.byRole), first: turns.first, last: turns.last, activity: turns.activity };
}

export function VitalsTile({ digest, tall }: { digest: ChartDigest; tall: boolean }) {
  const turns = vitalsOf(digest);
  const shown = useCountUp(turns.total);
  const roles = turns.roles;
  const since = sinceLine(turns.first, turns.last, new Date());
  return (
    <div className="vitals-tile">
      <div className="vitals-tile__head">
        <LabelText className="chart-tile__eyebrow">{turns.label}</LabelText>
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
