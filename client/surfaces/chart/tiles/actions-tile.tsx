// Actions on the conversation: export it, make it into a template, rename it in place, delete it
// after a second press.
import { temporaryConversationWorkspace } from '../../../boards/workspace.ts';
import { exportConversationMarkdown } from '../../../conversation/export/markdown.ts';
import { isTemporaryConversation } from '../../../model/workspace-ids.ts';
import { ConfirmButton } from '../../controls/confirm-button/index.ts';
import { LabelText } from '../../controls/label-text/index.ts';
import { PillButton } from '../../controls/pill-button/index.ts';
import { downloadText } from '../../conversation/platform/download.browser.ts';
import { useWindowCommands } from '../../main-window/index.ts';
import { useWorkspaceSession } from '../../services/index.ts';
import { MAKE_INTO_TEMPLATE_DETAIL, useMakeIntoTemplate } from '../../templates/index.ts';
import { chartTexts } from '../model/texts.ts';
import { useRename } from './rename-field.tsx';

const MARKDOWN_TYPE = 'text/markdown;charset=utf-8';
/** The chart's delete stays armed for the shared confirm button's window. */
const DELETE_ARMED_MS = 3000;

/** DELETE, armed into CONFIRM DELETE by a first press; losing the focus disarms it. */
export function DeleteButton(props: { disabled?: boolean; onConfirm(): void }) {
  return (
    <ConfirmButton
      size="small"
      className="actions-tile__button"
      label={chartTexts.delete}
      armedLabel={chartTexts.confirmDelete}
      armedForMs={DELETE_ARMED_MS}
      disabled={props.disabled}
      onConfirm={props.onConfirm}
    />
  );
}

export interface ActionsTileProps {
  workspaceId: string;
  name: string;
  onCloseChart(): void;
}

export function ActionsTile({ workspaceId, name, onCloseChart }: ActionsTileProps) {
  const { board } = useWorkspaceSession();
  const commands = useWindowCommands();
  const rename = useRename(name, (next) => board.renameConversation(workspaceId, next));
  const makeIntoTemplate = useMakeIntoTemplate();
  // The offer is written into the conversation, where its questions are answered: the chart gives way.
  const template = () => {
    if (makeIntoTemplate(workspaceId)) onCloseChart();
  };

  const exportMarkdown = () => {
    const state = board.getSnapshot();
    const record = state.workspaces.find((workspace) => workspace.id === workspaceId) ?? (isTemporaryConversation(workspaceId) ? temporaryConversationWorkspace() : undefined);
    if (!record) return;
    // No working folder in this client: the export goes where downloads go.
    const exported = exportConversationMarkdown(record, state.items, Date.now());
    downloadText(exported.filename, exported.markdown, MARKDOWN_TYPE);
  };

  const remove = () => {
    // The chart closes only when the board takes the deletion (a reply may still be running).
    if (board.deleteConversation(workspaceId)) onCloseChart();
  };

  const canDelete = commands?.canDeleteConversation(workspaceId) ?? false;
  return (
    <div className="actions-tile">
      <LabelText className="chart-tile__eyebrow">{chartTexts.actions}</LabelText>
      {rename.field ?? (
        <div className="actions-tile__buttons">
          <PillButton size="small" className="actions-tile__button" onClick={exportMarkdown} title="Save this conversation as a Markdown file">
            {chartTexts.export}
          </PillButton>
          <PillButton size="small" className="actions-tile__button" onClick={template} title={MAKE_INTO_TEMPLATE_DETAIL}>
            {chartTexts.template}
          </PillButton>
          {rename.button}
          <DeleteButton disabled={!canDelete} onConfirm={remove} />
        </div>
      )}
    </div>
  );
}
