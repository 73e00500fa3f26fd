// Model: the model that served the latest reply, else the one selected for the conversation, with
// the way to the model settings.
import { LabelText } from '../../controls/label-text/index.ts';
import { useWindowCommands } from '../../main-window/index.ts';
import { digestModelRecord, type ConversationDigest } from '../model/digest.ts';
import { chartTexts } from '../model/texts.ts';

export function ModelTile({ model }: { model: ConversationDigest['model'] }) {
  const commands = useWindowCommands();
  const record = digestModelRecord(model);
  const served = model.served;
  return (
    <div className="model-tile">
      <div className="model-tile__top">
        <LabelText className="chart-tile__eyebrow">{chartTexts.model}</LabelText>
        {commands ? (
          <button type="button" className="chart-link" onClick={() => commands.toggleSettings()}>
            {chartTexts.models}
          </button>
        ) : null}
      </div>
      {record ? (
        <>
          <span className="chart-tile__line model-tile__name">
            <span className="spend-tile__dot" style={{ background: record.accent }} aria-hidden="true" />
            <span className="model-tile__model">{served ? served.servedModel : record.name}</span>
            <span className="chart-tile__caption model-tile__how">
              {served ? chartTexts.served : chartTexts.selected} · {served?.provider || record.provider}
            </span>
          </span>
          <span className="chart-tile__caption model-tile__detail">{record.detail}</span>
        </>
      ) : (
        <span className="chart-tile__line chart-tile__empty">{chartTexts.noReplies}</span>
      )}
    </div>
  );
}
