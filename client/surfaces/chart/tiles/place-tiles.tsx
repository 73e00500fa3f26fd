// Where the conversation lives and where its text went: the store, the audit records and the AI
// connections that served its replies.
import { LabelText } from '../../controls/label-text/index.ts';
import type { ConversationDigest } from '../model/digest.ts';
import { callsLabel, chartTexts, egressLines, recordsLines, storeLine, storeLocation, type Scope } from '../model/texts.ts';

export function StoreTile(props: { storage: ConversationDigest['storage']; temporary: boolean; workspaceId: string; database: string }) {
  const { storage } = props;
  return (
    <div className="place-tile">
      <div className="place-tile__top">
        <LabelText className="chart-tile__eyebrow">{chartTexts.store}</LabelText>
        {props.temporary ? <LabelText className="chart-chip">{chartTexts.incognito}</LabelText> : null}
      </div>
      <span className="chart-tile__line" data-state={storage.state}>
        {storeLine(storage.state)}
      </span>
      <span className="chart-tile__caption chart-tile__mono">{storeLocation(storage.state, props.database, props.workspaceId)}</span>
    </div>
  );
}

export function RecordsTile({ storage, scope }: { storage: ConversationDigest['storage']; scope: Scope }) {
  const [phrase, when] = recordsLines(storage.latest, scope, new Date());
  return (
    <div className="place-tile">
      <div className="place-tile__top">
        <LabelText className="chart-tile__eyebrow">{chartTexts.records}</LabelText>
        <span className="chart-count">{storage.events}</span>
      </div>
      <span className="chart-tile__line" data-empty={storage.latest === null || undefined}>
        {phrase}
      </span>
      <span className="chart-tile__caption">{when}</span>
    </div>
  );
}

export function EgressTile({ egress }: { egress: ConversationDigest['egress'] }) {
  const [first, rest] = egressLines(egress.routes);
  return (
    <div className="place-tile">
      <div className="place-tile__top">
        <LabelText className="chart-tile__eyebrow">{chartTexts.egress}</LabelText>
        <span className="chart-count">{callsLabel(egress.calls)}</span>
      </div>
      <span className="chart-tile__line" data-empty={egress.calls === 0 || undefined}>
        {first}
      </span>
      <span className="chart-tile__caption place-tile__long">{rest}</span>
    </div>
  );
}
