// A pending inquiry under its turn: a permission's actions, or a question set one question at a
// time. It can be expanded into a full-stage dialog. A choice dims the others only once the
// decision has been taken; a refused decision leaves the card as it was, with the reason.
import { useCallback, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import type { Inquiry, PermissionInquiry, QuestionSetInquiry } from '../../../model/inquiry.ts';
import type { SurfaceDecision } from '../../../conversation/inquiry/answer.ts';
import {
  BACK_TO_THREAD,
  canProceed,
  CHOSEN_MARK,
  CLOSE_AND_RETURN,
  dialogTitle,
  NOT_NOW,
  NOT_NOW_LABEL,
  offersSkip,
  OTHER_PLACEHOLDER,
  permissionAccessibleLabel,
  permissionActions,
  permissionLine,
  questionCounter,
  SKIP,
  SOMETHING_ELSE,
  TEXT_PLACEHOLDER,
  UNCHOSEN_MARK,
} from '../../../conversation/inquiry/surface.ts';
import { advance, chooseSingle, isLastQuestion, openOther, responsesOf, setFreeText, skipQuestion, toggleMulti } from '../model/inquiry-answering.ts';
import type { InquiryProgress } from '../model/inquiry-progress.ts';
import { ExpandIcon } from '../icons/index.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';
import { REPLY_RUNNING_REASON } from '../model/refusals.ts';
import './inquiry-card.css';

interface DecisionState {
  /** The control whose decision is being taken. */
  pressed: string | null;
  /** The control whose decision was taken: the others dim. */
  settled: string | null;
  refusal: string | null;
}

function useDecision(inquiry: Inquiry, onSettled: () => void) {
  const actions = useSurfaceActions();
  const [state, setState] = useState<DecisionState>({ pressed: null, settled: null, refusal: null });
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const decide = useCallback(
    (control: string, decision: SurfaceDecision) => {
      setState({ pressed: control, settled: null, refusal: null });
      void actions.answerInquiry(inquiry.id, decision).then((outcome) => {
        if (!live.current) return;
        if (outcome.kind === 'settled' || outcome.kind === 'answered') {
          setState({ pressed: null, settled: control, refusal: null });
          onSettled();
        } else {
          setState({ pressed: null, settled: null, refusal: outcome.kind === 'refused' ? REPLY_RUNNING_REASON : null });
        }
      });
    },
    [actions, inquiry.id, onSettled],
  );
  return { state, decide };
}

function choiceProps(state: DecisionState, control: string, disabledReason: string | null) {
  return {
    disabled: disabledReason !== null || state.pressed !== null || state.settled !== null,
    title: disabledReason ?? undefined,
    'aria-busy': state.pressed === control ? true : undefined,
    'data-dimmed': state.settled !== null && state.settled !== control ? 'true' : undefined,
    'data-chosen': state.settled === control ? 'true' : undefined,
  } as const;
}

function PermissionBody({ inquiry, disabledReason, onSettled }: { inquiry: PermissionInquiry; disabledReason: string | null; onSettled(): void }) {
  const { state, decide } = useDecision(inquiry, onSettled);
  return (
    <>
      <p className="inquiry-card__prompt" aria-label={permissionLine(inquiry)}>
        {inquiry.prompt}
        {inquiry.detail !== undefined ? <span className="inquiry-card__detail">{` · ${inquiry.detail}`}</span> : null}
      </p>
      <div className="inquiry-card__actions">
        {permissionActions(inquiry).map((action) => (
          <button
            key={action.decision}
            type="button"
            className="inquiry-choice"
            data-kind={action.decision}
            {...choiceProps(state, action.decision, disabledReason)}
            onClick={() =>
              decide(
                action.decision,
                action.decision === 'decline' ? { kind: 'decline' } : { kind: 'accept', scope: action.decision === 'accept-always' ? 'always' : 'once' },
              )
            }
          >
            {action.label}
          </button>
        ))}
      </div>
      {state.refusal ? <p className="inquiry-card__refusal" role="status">{state.refusal}</p> : null}
    </>
  );
}

function QuestionSetBody({ inquiry, disabledReason, onSettled }: { inquiry: QuestionSetInquiry; disabledReason: string | null; onSettled(): void }) {
  const actions = useSurfaceActions();
  const turnId = inquiry.turnId;
  const [progress, setProgressState] = useState<InquiryProgress>(() => actions.progress.get(turnId, inquiry.id));
  const settle = useCallback(() => {
    actions.progress.drop(turnId, inquiry.id);
    onSettled();
  }, [actions, turnId, inquiry.id, onSettled]);
  const { state, decide } = useDecision(inquiry, settle);
  const fieldId = useId();
  const setProgress = (next: InquiryProgress) => {
    actions.progress.set(turnId, inquiry.id, next);
    setProgressState(next);
  };
  const index = Math.min(progress.index, inquiry.questions.length - 1);
  const question = inquiry.questions[index];
  if (!question) return null;
  const chosen = progress.chosen[question.id] ?? [];
  const freeText = progress.freeText[question.id] ?? '';
  const otherOpen = progress.otherOpen.includes(question.id);
  const last = isLastQuestion(inquiry, { ...progress, index });
  const submit = (final: InquiryProgress) => decide('submit', { kind: 'answer', answers: responsesOf(inquiry, final) });
  const proceed = (next: InquiryProgress) => {
    if (last) {
      setProgress(next);
      submit(next);
    } else setProgress(advance({ ...next, index }));
  };
  const blocked = disabledReason !== null || state.pressed !== null || state.settled !== null;
  const showField = question.kind === 'text' || otherOpen;
  const counter = questionCounter(index, inquiry.questions.length);
  return (
    <>
      <div className="inquiry-card__question-head">
        <p className="inquiry-card__prompt">{question.prompt}</p>
        {counter ? <span className="inquiry-card__counter">{counter}</span> : null}
      </div>
      {question.options.length > 0 ? (
        <div className="inquiry-card__options" role="group" aria-label={question.prompt}>
          {question.options.map((option) => {
            const isChosen = chosen.includes(option.id);
            return (
              <button
                key={option.id}
                type="button"
                className="inquiry-choice inquiry-choice--option"
                aria-pressed={question.kind === 'multi' ? isChosen : undefined}
                {...choiceProps(state, option.id, disabledReason)}
                data-selected={isChosen ? 'true' : undefined}
                onClick={() => {
                  if (question.kind === 'multi') setProgress(toggleMulti(progress, question, option.id));
                  else proceed(chooseSingle(progress, question, option.id));
                }}
              >
                {question.kind === 'multi' ? <span className="inquiry-choice__mark" aria-hidden="true">{isChosen ? CHOSEN_MARK : UNCHOSEN_MARK}</span> : null}
                <span className="inquiry-choice__label">{option.label}</span>
                {option.recommended ? <span className="inquiry-choice__badge">Recommended</span> : null}
                {option.detail ? <span className="inquiry-choice__detail">{option.detail}</span> : null}
              </button>
            );
          })}
          {question.kind === 'single' && question.allowOther && !otherOpen ? (
            <button type="button" className="inquiry-choice inquiry-choice--option inquiry-choice--other" {...choiceProps(state, 'other', disabledReason)} onClick={() => setProgress(openOther(progress, question))}>
              <span className="inquiry-choice__label">{SOMETHING_ELSE}</span>
            </button>
          ) : null}
        </div>
      ) : null}
      {showField ? (
        <textarea
          id={fieldId}
          className="inquiry-card__field"
          rows={2}
          aria-label={question.prompt}
          placeholder={question.kind === 'text' ? TEXT_PLACEHOLDER : OTHER_PLACEHOLDER}
          value={freeText}
          disabled={blocked}
          title={disabledReason ?? undefined}
          onChange={(event) => setProgress(setFreeText(progress, question, event.target.value))}
          onKeyDown={(event) => {
            if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
            event.preventDefault();
            if (canProceed(question, chosen, freeText, otherOpen)) proceed(progress);
          }}
        />
      ) : null}
      <div className="inquiry-card__footer">
        <button type="button" className="inquiry-link" {...choiceProps(state, 'dismiss', disabledReason)} aria-label={NOT_NOW_LABEL} onClick={() => decide('dismiss', { kind: 'dismiss' })}>
          {NOT_NOW}
        </button>
        <span className="inquiry-card__spacer" />
        {offersSkip(question) ? (
          <button type="button" className="inquiry-link" disabled={blocked} title={disabledReason ?? undefined} onClick={() => proceed(skipQuestion(progress, question))}>
            {SKIP}
          </button>
        ) : null}
        {question.kind === 'multi' || showField ? (
          <button
            type="button"
            className="inquiry-next"
            {...choiceProps(state, 'submit', disabledReason)}
            disabled={blocked || !canProceed(question, chosen, freeText, otherOpen)}
            onClick={() => proceed(progress)}
          >
            {last ? 'Done' : 'Next'}
          </button>
        ) : null}
      </div>
      {state.refusal ? <p className="inquiry-card__refusal" role="status">{state.refusal}</p> : null}
    </>
  );
}

function InquiryBody({ inquiry, disabledReason, onSettled }: { inquiry: Inquiry; disabledReason: string | null; onSettled(): void }) {
  return inquiry.kind === 'permission' ? (
    <PermissionBody inquiry={inquiry} disabledReason={disabledReason} onSettled={onSettled} />
  ) : (
    <QuestionSetBody inquiry={inquiry} disabledReason={disabledReason} onSettled={onSettled} />
  );
}

function InquiryDialog({ inquiry, onClose, children }: { inquiry: Inquiry; onClose(): void; children: ReactNode }) {
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    panel.current?.querySelector<HTMLElement>('button:not(:disabled), textarea')?.focus();
  }, []);
  return (
    <div className="inquiry-dialog" onKeyDown={(event) => {
      if (event.key === 'Escape') {
        event.stopPropagation();
        onClose();
      }
    }}>
      <button type="button" className="inquiry-dialog__backdrop" aria-label={CLOSE_AND_RETURN} onClick={onClose} />
      <div ref={panel} className="inquiry-dialog__panel" role="dialog" aria-modal="true" aria-label={dialogTitle(inquiry)}>
        <div className="inquiry-dialog__head">
          <h2>{dialogTitle(inquiry)}</h2>
          <button type="button" className="inquiry-link" onClick={onClose}>{BACK_TO_THREAD}</button>
        </div>
        {children}
      </div>
    </div>
  );
}

export function InquiryCard({ inquiry, disabledReason }: { inquiry: Inquiry; disabledReason: string | null }) {
  const actions = useSurfaceActions();
  const [expanded, setExpanded] = useState(false);
  const reason = disabledReason;
  const close = useCallback(() => {
    setExpanded(false);
    actions.focusComposer();
  }, [actions]);
  const settled = useCallback(() => {
    if (expanded) close();
  }, [expanded, close]);
  const label = inquiry.kind === 'permission' ? permissionAccessibleLabel(inquiry) : dialogTitle(inquiry);
  const body = <InquiryBody inquiry={inquiry} disabledReason={reason} onSettled={settled} />;
  return (
    <div className="inquiry-card" role="group" aria-label={label} data-kind={inquiry.kind}>
      <div className="inquiry-card__head">
        <span className="inquiry-card__eyebrow">{inquiry.kind === 'permission' ? 'Permission' : (inquiry.title ?? 'Questions')}</span>
        <button type="button" className="inquiry-card__expand" aria-label={`Expand: ${dialogTitle(inquiry)}`} title="Expand" onClick={() => setExpanded(true)}>
          <ExpandIcon />
        </button>
      </div>
      {expanded ? <InquiryDialog inquiry={inquiry} onClose={close}>{body}</InquiryDialog> : body}
    </div>
  );
}
