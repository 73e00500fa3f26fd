// A board's composition and tags: counted rows with bars relative to the largest.
import { LabelText } from '../../controls/label-text/index.ts';
import { compositionMode, compositionRows, type BoardDigest, type CountRow } from '../model/board-digest.ts';

function CountBars({ rows }: { rows: readonly CountRow[] }) {
  const largest = Math.max(1, ...rows.map((row) => row.count));
  return (
    <ul className="count-bars">
      {rows.map((row) => (
        <li key={row.key} className="count-bars__row">
          <span className="count-bars__label">{row.label}</span>
          <span className="count-bars__track" aria-hidden="true">
            <span className="count-bars__bar" style={{ width: `${(row.count / largest) * 100}%`, background: row.color }} />
          </span>
          <span className="count-bars__count">{row.count}</span>
        </li>
      ))}
    </ul>
  );
}

export function CompositionTile({ digest }: { digest: BoardDigest }) {
  return (
    <div className="count-tile">
      <LabelText className="chart-tile__eyebrow">BY {compositionMode(digest).toUpperCase()}</LabelText>
      <CountBars rows={compositionRows(digest)} />
    </div>
  );
}

export function TagsTile({ digest }: { digest: BoardDigest }) {
  return (
    <div className="count-tile">
      <LabelText className="chart-tile__eyebrow">Tags</LabelText>
      {digest.byTag.length > 0 ? <CountBars rows={digest.byTag.slice(0, 7)} /> : <span className="chart-tile__line chart-tile__empty">nothing tagged yet</span>}
    </div>
  );
}
