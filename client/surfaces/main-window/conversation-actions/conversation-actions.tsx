// The actions on the conversation the deck shows, at the top centre while the deck is open.
// "Delete chat" asks twice: armed for 2.6 s, and disarmed when the shown conversation changes.
import { useMainWindow, useNavigation } from '../navigation-context.tsx';
import { Trash } from '../icons.tsx';
import './conversation-actions.css';

/** `centreX`: where the group is centred, the window's middle or the deck's column beside tiles. */
export function ConversationActions(props: { conversationId: string | null; centreX: number }) {
  const { nav } = useMainWindow();
  const armedId = useNavigation((state) => state.deleteArmedId);
  const id = props.conversationId;
  const armed = id !== null && armedId === id;
  const enabled = id !== null && nav.canDelete(id);
  return (
    <div className="conversation-actions" role="group" aria-label="Actions for this conversation" style={{ left: props.centreX }}>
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
