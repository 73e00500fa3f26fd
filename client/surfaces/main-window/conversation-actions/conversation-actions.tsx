// The actions on the conversation the deck shows, at the top centre while the deck is open.
// "Export chat" saves its Markdown; "Make into template" writes the template offer into the
// conversation and opens it there; "Delete chat" asks twice: armed for 2.6 s, and disarmed when
// the shown conversation changes.
import { temporaryConversationWorkspace } from '../../../boards/workspace.ts';
import { exportConversationMarkdown } from '../../../conversation/export/markdown.ts';
import { isTemporaryConversation } from '../../../model/workspace-ids.ts';
import { downloadText } from '../../conversation/platform/download.browser.ts';
import { MAKE_INTO_TEMPLATE, MAKE_INTO_TEMPLATE_DETAIL, useMakeIntoTemplate } from '../../templates/index.ts';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';
import { Download, Template, Trash } from '../icons.tsx';
import './conversation-actions.css';

const MARKDOWN_TYPE = 'text/markdown;charset=utf-8';

/** `centreX`: where the group is centred, the window's middle or the deck's column beside tiles. */
export function ConversationActions(props: { conversationId: string | null; centreX: number }) {
  const { nav, board } = useMainWindow();
  const armedId = useNavigation((state) => state.deleteArmedId);
  const id = props.conversationId;
  const armed = id !== null && armedId === id;
  const enabled = id !== null && nav.canDelete(id);
  const makeIntoTemplate = useMakeIntoTemplate();
  return (
    <div className="conversation-actions" role="group" aria-label="Actions for this conversation" style={{ left: props.centreX }}>
      <button
        type="button"
        className="conversation-actions__button"
        disabled={id === null}
        title="Save this conversation as a Markdown file"
        aria-label="Export chat"
        onClick={() => {
          const state = board.getSnapshot();
          // The temporary conversation may not be on the board's list; it is there all the same.
          const record = state.workspaces.find((workspace) => workspace.id === id) ?? (id !== null && isTemporaryConversation(id) ? temporaryConversationWorkspace() : undefined);
          if (!record) return;
          const exported = exportConversationMarkdown(record, state.items, Date.now());
          downloadText(exported.filename, exported.markdown, MARKDOWN_TYPE);
        }}
      >
        <Download />
        <span>Export chat</span>
      </button>
      <button
        type="button"
        className="conversation-actions__button"
        disabled={id === null}
        title={MAKE_INTO_TEMPLATE_DETAIL}
        aria-label={MAKE_INTO_TEMPLATE}
        onClick={() => {
          // The offer is answered in the thread, so the deck opens the conversation it was made in.
          if (id !== null && makeIntoTemplate(id)) nav.activateDeckSlot(nav.deckSlot());
        }}
      >
        <Template />
        <span>{MAKE_INTO_TEMPLATE}</span>
      </button>
      <button
        type="button"
        className="conversation-actions__button"
        data-armed={armed || undefined}
        disabled={!enabled}
        title={armed ? 'Press again to confirm' : 'Move this conversation to recovery'}
        aria-label={armed ? 'Delete chat — press again to confirm' : 'Delete chat'}
        onClick={() => id !== null && nav.pressDelete(id)}
      >
        <Trash />
        <span>{armed ? 'Press again' : 'Delete chat'}</span>
      </button>
    </div>
  );
}
