// Tokens: what went in as context and what came out, as the provider reported them.
import { LabelText } from '../../controls/label-text/index.ts';
import type { ConversationDigest } from '../model/digest.ts';
import { chartTexts, formatCount } from '../model/texts.ts';

export function UsageTile({ usage }: { usage: ConversationDigest['usage'] }) {
  const total = usage.inputTokens + usage.outputTokens;
  const share = total > 0 ? usage.inputTokens / total : 0.5;
  const replies = usage.measured + usage.unmeasured;
  return (
    <div className="usage-tile">
      <LabelText className="chart-tile__eyebrow">{chartTexts.tokens}</LabelText>
      <span className="chart-tile__line usage-tile__figures">
        <strong>{formatCount(usage.inputTokens)}</strong> in <span aria-hidden="true">·</span> <strong>{formatCount(usage.outputTokens)}</strong> out
      </span>
      <span className="usage-tile__split" aria-hidden="true">
        <span className="usage-tile__in" style={{ width: `${share * 100}%` }} />
        <span className="usage-tile__out" />
      </span>
      <span className="chart-tile__caption">
        {chartTexts.tokenSplit}
        {usage.unmeasured > 0 ? ` · measured on ${usage.measured} of ${replies}` : ''}
      </span>
    </div>
  );
}
