// Actions on the conversation: export it, rename it in place, delete it after a second press.
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { temporaryConversationWorkspace } from '../../../boards/workspace.ts';
import { exportConversationMarkdown } from '../../../conversation/export/markdown.ts';
import { isTemporaryConversation } from '../../../model/workspace-ids.ts';
import { ConfirmButton } from '../../controls/confirm-button/index.ts';
import { LabelText } from '../../controls/label-text/index.ts';
import { PillButton } from '../../controls/pill-button/index.ts';
import { downloadText } from '../../conversation/platform/download.browser.ts';
import { useWindowCommands } from '../../main-window/index.ts';
import { useWorkspaceSession } from '../../services/index.ts';
import { chartTexts } from '../model/texts.ts';

const MARKDOWN_TYPE = 'text/markdown;charset=utf-8';
/** The chart's delete stays armed for the shared confirm button's window. */
const DELETE_ARMED_MS = 3000;

export interface ActionsTileProps {
  workspaceId: string;
  name: string;
  onCloseChart(): void;
}

export function ActionsTile({ workspaceId, name, onCloseChart }: ActionsTileProps) {
  const { board } = useWorkspaceSession();
  const commands = useWindowCommands();
  const [renaming, setRenaming] = useState(false);
  const renameButton = useRef<HTMLButtonElement>(null);
  const refocus = useRef(false);

  useLayoutEffect(() => {
    if (renaming || !refocus.current) return;
    refocus.current = false;
    renameButton.current?.focus({ preventScroll: true });
  }, [renaming]);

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
      {renaming ? (
        <RenameField
          name={name}
          onDone={(text, refocusButton) => {
            const next = text?.trim() ?? '';
            if (next !== '' && next !== name) board.renameConversation(workspaceId, next);
            refocus.current = refocusButton;
            setRenaming(false);
          }}
        />
      ) : (
        <div className="actions-tile__buttons">
          <PillButton size="small" className="actions-tile__button" onClick={exportMarkdown} title="Save this conversation as a Markdown file">
            {chartTexts.export}
          </PillButton>
          <PillButton ref={renameButton} size="small" className="actions-tile__button" onClick={() => setRenaming(true)}>
            {chartTexts.rename}
          </PillButton>
          <ConfirmButton
            size="small"
            className="actions-tile__button"
            label={chartTexts.delete}
            armedLabel={chartTexts.confirmDelete}
            armedForMs={DELETE_ARMED_MS}
            disabled={!canDelete}
            onConfirm={remove}
          />
        </div>
      )}
    </div>
  );
}

/** `text` null: Escape, nothing changes. `refocus`: the field was left by a key, not by a click elsewhere. */
function RenameField(props: { name: string; onDone(text: string | null, refocus: boolean): void }) {
  const field = useRef<HTMLInputElement>(null);
  const finished = useRef(false);
  useLayoutEffect(() => {
    field.current?.focus({ preventScroll: true });
    field.current?.select();
  }, []);
  const finish = (text: string | null, refocus: boolean) => {
    if (finished.current) return;
    finished.current = true;
    props.onDone(text, refocus);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      finish(event.currentTarget.value, true);
    } else if (event.key === 'Escape') {
      // The field's own Escape: the sheet stays open.
      event.preventDefault();
      event.stopPropagation();
      finish(null, true);
    }
  };
  return (
    <input
      ref={field}
      className="actions-tile__field"
      type="text"
      aria-label="Conversation name"
      defaultValue={props.name}
      maxLength={120}
      onKeyDown={onKeyDown}
      onBlur={(event) => finish(event.currentTarget.value, false)}
    />
  );
}
