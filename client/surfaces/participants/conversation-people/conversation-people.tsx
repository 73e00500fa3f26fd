// The people of the open conversation, mounted by the conversation surface: the question a new
// conversation asks about its patient, the editor the title row opens and the review the composer
// opens. Every change goes through the board (a saved change, read by the next prompt) and the
// audit trail.
import { useCallback, useMemo, useState } from 'react';
import type { MediaRef } from '../../../model/media.ts';
import type { Participant } from '../../../model/participant.ts';
import { useWorkspaceSession } from '../../services/index.ts';
import { asksForPatient } from '../model/people.ts';
import { savePeople, type SavePeopleDeps } from '../model/save-people.ts';
import { PeopleEditor } from '../people-editor/index.ts';
import { SendReview } from '../send-review/index.ts';
import './conversation-people.css';

export type PeopleDialog = 'none' | 'people' | 'review';

export interface ConversationPeopleProps {
  conversationId: string;
  participants: readonly Participant[];
  dialog: PeopleDialog;
  onDialog(dialog: PeopleDialog): void;
  storeFor(workspaceId: string): SavePeopleDeps['store'];
  /** What the composer holds, as a send would take it. */
  draft: { text: string; attachments: readonly MediaRef[]; modelId: string } | null;
  focusComposer(): void;
}

const newParticipantId = () => `participant-${Date.now().toString(36)}-${crypto.randomUUID().slice(0, 8)}`;

type SaverProps = Pick<ConversationPeopleProps, 'conversationId' | 'participants' | 'storeFor'>;

function usePeopleSaver({ conversationId, participants, storeFor }: SaverProps) {
  const { board } = useWorkspaceSession();
  return useCallback(
    (after: readonly Participant[]) =>
      savePeople(
        {
          setParticipants: (id, list) => board.setParticipants(id, list),
          store: storeFor(conversationId),
          now: () => Date.now(),
          randomUUID: () => crypto.randomUUID(),
        },
        conversationId,
        participants,
        after,
      ),
    [board, storeFor, conversationId, participants],
  );
}

export type PatientQuestionProps = SaverProps &
  Pick<ConversationPeopleProps, 'focusComposer'> & {
    hasTurns: boolean;
    temporary: boolean;
    /** Where it stands: over the empty thread, just above the composer, moving nothing. */
    place: { left: number; width: number; bottom: number };
  };

/** Asked once per conversation while the page lives: a skip is an answer, and so is a first message. */
export function PatientQuestion(props: PatientQuestionProps) {
  const { conversationId, participants } = props;
  const save = usePeopleSaver(props);
  const [asked, setAsked] = useState<ReadonlySet<string>>(() => new Set());
  if (asked.has(conversationId) || !asksForPatient(participants, props.hasTurns, props.temporary)) return null;
  const markAsked = () => setAsked((current) => new Set(current).add(conversationId));
  const { left, width, bottom } = props.place;
  return (
    <div className="patient-question" style={{ left: `${left}px`, width: `${width}px`, bottom: `${bottom}px` }}>
      <PeopleEditor
        key={`start-${conversationId}`}
        mode="start"
        workspaceId={conversationId}
        participants={participants}
        newId={newParticipantId}
        onClose={() => {
          markAsked();
          props.focusComposer();
        }}
        onSave={(after) => {
          save(after);
          markAsked();
          props.focusComposer();
        }}
      />
    </div>
  );
}

export function ConversationPeople(props: ConversationPeopleProps) {
  const { conversationId, participants, dialog, onDialog, draft } = props;
  const { replies } = useWorkspaceSession();
  const save = usePeopleSaver(props);

  const text = draft?.text ?? '';
  const attachments = draft?.attachments;
  const modelId = draft?.modelId;
  const preview = useCallback(
    (keepInClear: readonly string[]) =>
      replies.previewMessage(conversationId, text, { ...(attachments ? { attachments } : {}), ...(modelId ? { modelId } : {}), keepInClear }),
    [replies, conversationId, text, attachments, modelId],
  );
  // The review assembles again whenever the people change (a person added from it).
  const version = useMemo(() => participants, [participants]);

  if (dialog === 'people') {
    return (
      <PeopleEditor
        key={`edit-${conversationId}`}
        mode="edit"
        workspaceId={conversationId}
        participants={participants}
        newId={newParticipantId}
        fallbackFocus={props.focusComposer}
        onClose={() => onDialog('none')}
        onSave={(after) => {
          save(after);
          onDialog('none');
        }}
      />
    );
  }
  if (dialog === 'review' && draft) {
    return (
      <SendReview
        key={`review-${conversationId}`}
        preview={preview}
        version={version}
        onClose={() => onDialog('none')}
        onAddParticipant={(name) =>
          save([...participants, { id: newParticipantId(), workspaceId: conversationId, canonicalName: name, role: 'care-team' }])
        }
        onSend={(keepInClear) => {
          onDialog('none');
          void replies.sendMessage(conversationId, text, {
            ...(attachments ? { attachments } : {}),
            ...(modelId ? { modelId } : {}),
            ...(keepInClear.length > 0 ? { keepInClear } : {}),
          });
          props.focusComposer();
        }}
      />
    );
  }
  return null;
}
