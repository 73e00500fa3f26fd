// One card of the thread: a message, a picture or file, a tombstone or a tool run, with the one
// notice that belongs under it and, on hover, the actions the card offers.
import { memo, useCallback, useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { StreamingRender } from '../../../conversation/reply/types.ts';
import type { Block, InquiryAnswerBlock, InquiryBlock } from '../../../model/turn.ts';
import type { MediaRef } from '../../../model/media.ts';
import type { EvidenceSource } from '../../../model/workspace.ts';
import { citationNumbers, mentionDisplay } from '../../../privacy/participants.ts';
import { ApprovalCard } from '../approval/index.ts';
import { EvidenceBoxes, hasEvidenceBoxes } from '../evidence-boxes/index.ts';
import { SelectControl, useItemSelection } from '../evidence-compare/index.ts';
import { FaultNotice } from '../fault-notice/index.ts';
import { BookmarkIcon, CheckIcon, CopyIcon, EditIcon, FileIcon, RegenerateIcon, TrashIcon } from '../icons/index.ts';
import { InquiryCard, SettledNotice } from '../inquiry/index.ts';
import { MarkdownSurface, STILL_WRITING } from '../markdown/index.ts';
import { MediaCardControls } from '../media-reel/index.ts';
import { FocusButton } from '../spatial-focus/index.ts';
import { cardLabel, cardPlainText, textForm } from '../model/card-text.ts';
import { isFaultStatus, lifecycleMark, offersEdit, offersRegenerate } from '../../../conversation/reply/failures.ts';
import type { Side } from '../model/placement.ts';
import { inquiryRefusal, REPLY_RUNNING_REASON, turnActionRefusal } from '../model/refusals.ts';
import { useSurfaceActions } from '../surface/surface-context.tsx';
import './turn-card.css';

export const WAITING_LABEL = 'Waiting for the reply';
export const EDIT_FIELD_LABEL = 'Edit this message. Press Enter to send it again, Escape to leave it as it was.';
const FLASH_MS = 1400;
const RECOVERY_ARMING_MS = 1800;

const isRunning = (object: ConversationObject): boolean =>
  object.generation?.status === 'pending' || object.generation?.status === 'streaming';

function useFlash(): [boolean, () => void] {
  const [on, setOn] = useState(false);
  const timer = useRef<number | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
  }, []);
  const flash = useCallback(() => {
    setOn(true);
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setOn(false), FLASH_MS);
  }, []);
  return [on, flash];
}

function WaitingDots() {
  return (
    <span className="waiting-dots" role="img" aria-label={WAITING_LABEL}>
      <span />
      <span />
      <span />
    </span>
  );
}

function InlineBlocks({ blocks }: { blocks: Block[] }) {
  const actions = useSurfaceActions();
  const numbers = citationNumbers(blocks);
  return (
    <p className="inline-blocks">
      {blocks.map((block) => {
        if (block.type === 'text') return <span key={block.id}>{block.text}</span>;
        if (block.type === 'mention') {
          const shown = mentionDisplay(block.participantId, actions.participants());
          return (
            <span key={block.id} className="mention" title={shown.hint} aria-label={`${shown.text}${shown.accessibleSuffix}`}>
              {shown.text}
            </span>
          );
        }
        if (block.type === 'evidence') {
          const number = numbers.get(block.id) ?? 0;
          return (
            <button key={block.id} type="button" className="citation" aria-label={`Inspect source ${number}`} onClick={() => actions.openEvidence(block.evidenceSourceId, block.locatorId)}>
              {number}
            </button>
          );
        }
        return null;
      })}
    </p>
  );
}

function MediaBody({ media, mine, source }: { media: MediaRef; mine: boolean; source: EvidenceSource | undefined }) {
  if (media.type === 'image' && media.url !== '') {
    // A picture with marked places is shown whole, never cropped, so each mark sits where it points.
    const marked = hasEvidenceBoxes(source);
    return (
      <figure className="media-card" data-side={mine ? 'you' : 'assistant'} data-evidence-marked={marked || undefined}>
        {marked ? (
          <span className="media-card__picture">
            <img src={media.previewUrl ?? media.url} alt={media.name} loading="lazy" decoding="async" />
            <EvidenceBoxes source={source} />
          </span>
        ) : (
          <img src={media.previewUrl ?? media.url} alt={media.name} loading="lazy" decoding="async" />
        )}
        <figcaption>{media.name}</figcaption>
      </figure>
    );
  }
  return (
    <div className="file-card">
      <span className="file-card__icon" aria-hidden="true"><FileIcon /></span>
      <span className="file-card__text">
        <span className="file-card__name">{media.name}</span>
        <span className="file-card__detail">{media.detail}</span>
      </span>
    </div>
  );
}

function useStreamingRender(turnId: string, active: boolean): StreamingRender | null {
  const { streaming } = useSurfaceActions();
  const subscribe = useCallback((listener: () => void) => (active ? streaming.subscribe(turnId, listener) : () => undefined), [streaming, turnId, active]);
  const read = useCallback(() => (active ? streaming.get(turnId) : null), [streaming, turnId, active]);
  return useSyncExternalStore(subscribe, read);
}

/** The single notice under a turn, in priority order: a fault, an inquiry, a settled answer. */
function TurnNotice({ object, blocks, anyReplyActive }: { object: ConversationObject; blocks: readonly Block[]; anyReplyActive: boolean }) {
  const actions = useSurfaceActions();
  const fault = object.conversationSendFault;
  const retryRefusal = anyReplyActive ? REPLY_RUNNING_REASON : null;
  if (fault && !object.conversationFaultSuppressed) return <FaultNotice status={fault.status} reason={fault.reason} retryTurnId={fault.retryTurnId} disabledReason={retryRefusal} />;
  const status = object.generation?.status;
  if (!object.conversationFaultSuppressed && isFaultStatus(status) && object.conversationProjection.kind !== 'tool') {
    return <FaultNotice status={status!} reason={object.generation?.reason} retryTurnId={object.turnId ?? object.id} disabledReason={retryRefusal} />;
  }
  const inquiries = blocks.filter((block): block is InquiryBlock => block.type === 'inquiry');
  const pending = inquiries.find((block) => block.inquiry.state === 'pending');
  if (pending) {
    const reason = inquiryRefusal({ replyComplete: status === 'complete', anyReplyActive });
    return <InquiryCard key={pending.inquiry.id} inquiry={pending.inquiry} disabledReason={reason} />;
  }
  const settled = inquiries[inquiries.length - 1];
  if (settled) return <SettledNotice inquiry={settled.inquiry} answer={null} />;
  const answer = blocks.find((block): block is InquiryAnswerBlock => block.type === 'inquiry-answer');
  if (answer) return <SettledNotice inquiry={actions.inquiryById(answer.answer.inquiryId)} answer={answer.answer} />;
  return null;
}

function CardActions({ object, side, text, anyReplyActive, onEdit }: { object: ConversationObject; side: Side; text: string; anyReplyActive: boolean; onEdit(): void }) {
  const actions = useSurfaceActions();
  const [copied, flashCopied] = useFlash();
  const [saved, flashSaved] = useFlash();
  const [armed, setArmed] = useState(false);
  const armTimer = useRef<number | null>(null);
  useEffect(() => () => {
    if (armTimer.current !== null) window.clearTimeout(armTimer.current);
  }, []);
  const refusal = turnActionRefusal({ anyReplyActive, ownReplyRunning: isRunning(object) });
  const turnId = object.conversationProjection.parentTurnId;
  return (
    <div className="card-actions" data-side={side}>
      <button type="button" className="card-action" aria-label={copied ? 'Copied' : 'Copy this message'} title="Copy" onClick={() => void actions.copyText(text).then((done) => done && flashCopied())}>
        {copied ? <CheckIcon /> : <CopyIcon />}
      </button>
      <button
        type="button"
        className="card-action"
        aria-label={saved ? 'Saved to library' : 'Save this message to the library'}
        title={saved ? 'Saved' : 'Save to library'}
        onClick={() => void actions.saveToLibrary(object, text).then((done) => done && flashSaved())}
      >
        {saved ? <CheckIcon /> : <BookmarkIcon />}
      </button>
      <FocusButton objectId={object.id} />
      {offersEdit(object) ? (
        <button type="button" className="card-action" aria-label="Edit this message and send it again" title={refusal ?? 'Edit and resend'} disabled={refusal !== null} onClick={onEdit}>
          <EditIcon />
        </button>
      ) : null}
      {offersRegenerate(object) ? (
        <button type="button" className="card-action" aria-label="Regenerate this response" title={refusal ?? 'Regenerate'} disabled={refusal !== null} onClick={() => actions.regenerate(turnId)}>
          <RegenerateIcon />
        </button>
      ) : null}
      <button
        type="button"
        className="card-action"
        data-armed={armed ? 'true' : undefined}
        aria-label={armed ? 'Confirm moving this message to recovery' : 'Move this message to recovery'}
        title={armed ? 'Press again to move this message to recovery' : 'Move to recovery'}
        onClick={() => {
          if (armTimer.current !== null) window.clearTimeout(armTimer.current);
          if (armed) {
            setArmed(false);
            actions.moveToRecovery(object);
            return;
          }
          setArmed(true);
          armTimer.current = window.setTimeout(() => setArmed(false), RECOVERY_ARMING_MS);
        }}
      >
        <TrashIcon />
      </button>
    </div>
  );
}

function Editor({ initial, turnId, onClose }: { initial: string; turnId: string; onClose(): void }) {
  const actions = useSurfaceActions();
  const [text, setText] = useState(initial);
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
  }, []);
  const send = () => {
    const trimmed = text.trim();
    if (trimmed === '' || trimmed === initial.trim() || busy) return;
    setBusy(true);
    void actions.editAndResend(turnId, trimmed).then((accepted) => {
      setBusy(false);
      // A refused correction keeps its text, so nothing typed is lost.
      if (accepted) {
        onClose();
        actions.focusComposer();
      }
    });
  };
  return (
    <div className="card-editor">
      <textarea
        ref={field}
        aria-label={EDIT_FIELD_LABEL}
        value={text}
        rows={Math.min(8, Math.max(2, text.split('\n').length))}
        onChange={(event) => setText(event.target.value)}
        onBlur={() => {
          if (text === initial) onClose();
        }}
        onKeyDown={(event) => {
          if (event.nativeEvent.isComposing) return;
          if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            onClose();
            actions.focusComposer();
          } else if (event.key === 'Enter' && !event.shiftKey) {
            event.preventDefault();
            send();
          }
        }}
      />
      <div className="card-editor__row">
        <button type="button" className="card-editor__send" aria-label="Send this correction" title="Send the correction" disabled={busy || text.trim() === '' || text.trim() === initial.trim()} onMouseDown={(event) => event.preventDefault()} onClick={send}>
          Send
        </button>
      </div>
    </div>
  );
}

export interface TurnCardProps {
  object: ConversationObject;
  side: Side;
  width: number;
  /** Left offset inside the lane. */
  x: number;
  gapAfter: number;
  anyReplyActive: boolean;
  visible: boolean;
  current: boolean;
}

function SpokenBody({ object, side, anyReplyActive }: { object: ConversationObject; side: Side; anyReplyActive: boolean }): ReactNode {
  const running = isRunning(object);
  const render = useStreamingRender(object.turnId ?? object.id, running && side === 'assistant');
  const shown: ConversationObject = render ? { ...object, blocks: render.blocks, content: render.content } : object;
  const form = textForm(shown, side);
  const blocks = shown.blocks ?? [];
  return (
    <>
      {form.kind === 'markdown' ? (
        <MarkdownSurface source={form.source} streaming={running} mine={side === 'you'} idPrefix={object.id} />
      ) : form.kind === 'inline' ? (
        <>
          <InlineBlocks blocks={form.blocks} />
          {running ? <span className="stream-caret" role="status" aria-label={STILL_WRITING} /> : null}
        </>
      ) : running ? (
        <WaitingDots />
      ) : null}
      <TurnNotice object={object} blocks={blocks} anyReplyActive={anyReplyActive} />
    </>
  );
}

function LifecycleBadge({ object }: { object: ConversationObject }) {
  const actions = useSurfaceActions();
  const mark = lifecycleMark(object);
  if (!mark) return null;
  if (mark.kind === 'not-saved') {
    return (
      <button type="button" className="lifecycle-badge" data-kind="retry" onClick={() => actions.retry(object.turnId ?? object.id)}>
        {mark.label}
      </button>
    );
  }
  return <span className="lifecycle-badge">{mark.word}</span>;
}

export const TurnCard = memo(function TurnCard({ object, side, width, x, gapAfter, anyReplyActive, visible, current }: TurnCardProps) {
  const actions = useSurfaceActions();
  const [editing, setEditing] = useState(false);
  const selection = useItemSelection(object);
  const kind = object.conversationProjection.kind;
  const label = cardLabel(object, side);
  const style = { width: `${width}px`, marginLeft: `${x}px`, marginBottom: `${gapAfter}px` };
  const common = {
    'data-thread-item': object.id,
    'data-side': side,
    'data-kind': kind,
    'data-current-result': current ? 'true' : undefined,
    'data-selected': selection.selected ? 'true' : undefined,
    hidden: !visible,
    style,
  } as const;

  if (object.conversationShellSilent) return <div className="turn-row" {...common} aria-hidden="true" />;

  if (kind === 'tombstone') {
    const tombstone = object.blocks?.find((block) => block.type === 'tombstone');
    if (tombstone?.type !== 'tombstone') return null;
    return (
      <div className="turn-row" {...common}>
        <article className="tombstone-row" aria-label={label} tabIndex={-1}>
          <span>{`${tombstone.originalLabel} moved to recovery`}</span>
          <button type="button" className="tombstone-row__restore" onClick={() => actions.restore(tombstone.deletionId)}>
            Restore
          </button>
        </article>
      </div>
    );
  }

  if (kind === 'tool' && object.toolRun) {
    return (
      <div className="turn-row" {...common}>
        <article aria-label={label} tabIndex={-1}>
          <ApprovalCard itemId={object.id.split('::tool::')[0] as string} run={object.toolRun} approval={object.approval} />
        </article>
      </div>
    );
  }

  if (kind === 'media') {
    const media = object.blocks?.find((block) => block.type === 'media');
    if (media?.type !== 'media') return null;
    return (
      <div className="turn-row" {...common}>
        <article className="turn-card turn-card--media" aria-label={label} tabIndex={-1} onClick={selection.onCardClick}>
          <MediaBody media={media.media} mine={side === 'you'} source={object.evidenceSource} />
          <MediaCardControls objectId={object.id} name={media.media.name} />
        </article>
        <SelectControl selection={selection} side={side} />
      </div>
    );
  }

  const mentionText = (participantId: string) => mentionDisplay(participantId, actions.participants()).text;
  const text = cardPlainText(object, side, mentionText);
  const hasText = text !== '';
  return (
    <div className="turn-row" {...common}>
      <article
        className="turn-card"
        data-side={side}
        data-running={isRunning(object) ? 'true' : undefined}
        // An answer to the assistant's questions is drawn as its own notice, without a bubble around it.
        data-bare={!hasText && (object.blocks ?? []).some((block) => block.type === 'inquiry-answer') ? 'true' : undefined}
        aria-label={label}
        tabIndex={-1}
        onClick={selection.onCardClick}
      >
        {editing ? (
          <Editor initial={text} turnId={object.conversationProjection.parentTurnId} onClose={() => setEditing(false)} />
        ) : (
          <div className="turn-card__body">
            <SpokenBody object={object} side={side} anyReplyActive={anyReplyActive} />
          </div>
        )}
        <LifecycleBadge object={object} />
        {hasText && !editing ? <CardActions object={object} side={side} text={text} anyReplyActive={anyReplyActive} onEdit={() => setEditing(true)} /> : null}
      </article>
      <SelectControl selection={selection} side={side} />
    </div>
  );
});
