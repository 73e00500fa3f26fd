// Spend: the cost the provider reported, or an estimate marked "~" when none was; below it what the
// same conversation would cost on each priced model at list rates.
import { LabelText } from '../../controls/label-text/index.ts';
import { catalogueModel } from '../../../connections/catalogue.ts';
import type { ConversationDigest } from '../model/digest.ts';
import { formatMoney, PRICE_DATE } from '../model/money.ts';
import { chartTexts, repliesWord } from '../model/texts.ts';

const MIN_BAR = 0.035;

export function SpendTile({ digest }: { digest: ConversationDigest }) {
  const { spend, usage, model } = digest;
  const replies = usage.measured + usage.unmeasured;
  const requested = model.requested;
  const largest = Math.max(0, ...spend.estimates.map((estimate) => estimate.usd));
  let figure: string;
  let caption: string;
  if (spend.measuredCost !== null) {
    figure = formatMoney(spend.measuredCost);
    caption = chartTexts.providerReported + (replies > 0 ? ` · measured on ${usage.measured} of ${replies} ${repliesWord(replies)}` : '');
  } else {
    const estimate = spend.estimates.find((entry) => entry.modelId === requested);
    const name = requested ? catalogueModel(requested).name : '';
    figure = `~${formatMoney(estimate?.usd)}`;
    caption = `${chartTexts.estimated}${name ? ` on ${name}` : ''}${chartTexts.noCost}`;
  }
  return (
    <div className="spend-tile">
      <div className="spend-tile__head">
        <LabelText className="chart-tile__eyebrow">{chartTexts.reportedCost}</LabelText>
        <span className="chart-figure" data-estimate={spend.measuredCost === null || undefined}>
          {figure}
        </span>
        <span className="chart-tile__caption">{caption}</span>
      </div>
      <div className="spend-tile__models">
        <div className="spend-tile__models-head">
          <span className="spend-tile__models-title">{chartTexts.perModel}</span>
          <span className="chart-tile__caption">
            {spend.basis.estimated ? chartTexts.estTokens : chartTexts.listRates} · {PRICE_DATE}
          </span>
        </div>
        <ul className="spend-tile__rows">
          {spend.estimates.map((estimate) => (
            <li key={estimate.modelId} className="spend-tile__row" data-current={estimate.modelId === requested || undefined}>
              <span className="spend-tile__dot" style={{ background: estimate.accent }} aria-hidden="true" />
              <span className="spend-tile__model">{estimate.name}</span>
              <span className="spend-tile__track" aria-hidden="true">
                <span className="spend-tile__bar" style={{ width: `${Math.max(MIN_BAR, largest > 0 ? estimate.usd / largest : 0) * 100}%`, background: estimate.accent }} />
              </span>
              <span className="spend-tile__amount">~{formatMoney(estimate.usd)}</span>
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
