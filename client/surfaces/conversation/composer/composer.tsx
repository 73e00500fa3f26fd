// The conversation's input at the foot of the frame. Enter sends, Shift+Enter breaks the line,
// Escape stops a running reply; while an input method composes, none of those keys act. While
// searching, the same field edits the query and Enter walks the matches.
import { forwardRef, useEffect, useId, useImperativeHandle, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import type { Participant } from '../../../model/participant.ts';
import {
  acceptConversion,
  chooseMention,
  mentionPickerState,
  moveHighlight,
  PICKER_CLOSE_DELAY_MS,
  type MentionPickerState,
} from '../../../privacy/participants.ts';
import type { DraftAttachment } from '../model/draft-saver.ts';
import { AttachIcon, CloseIcon, FileIcon, PhotoIcon, ReviewIcon, SearchIcon, SendIcon, StopIcon, ThreadMediaIcon, ChevronDownIcon } from '../icons/index.ts';
import { PersonaFigure } from '../../personas/index.ts';
import { ConversionHint, MentionPicker } from '../mention-picker/index.ts';
import { PersonaChooser, personaButtonLabel, type ChooserPhase } from '../persona-chooser/index.ts';
import type { PersonaEntry } from '../../../conversation/personas/offering.ts';
import './composer.css';

export const COMPOSER_PLACEHOLDER = 'Say something…';
export const SEARCH_PLACEHOLDER = 'Search this chat…';
/** The composer's own way into the media browser, beside the attach menu's "From this chat". */
export const LIBRARY_TRIGGER_LABEL = 'Media already in this conversation';

export interface ComposerHandle {
  focus(): void;
  element(): HTMLTextAreaElement | null;
}

export type FileKind = 'image' | 'document';

export interface ComposerProps {
  value: string;
  searching: boolean;
  participants: readonly Participant[];
  /** A send or reply of this conversation runs: the send button stops it. */
  running: boolean;
  canSend: boolean;
  locked: boolean;
  personas: readonly PersonaEntry[];
  persona: PersonaEntry | null;
  attachments: readonly DraftAttachment[];
  menu: 'none' | 'model' | 'attach';
  /** The persona chooser's phase: it stays drawn while it confirms a choice and leaves. */
  modelPhase: ChooserPhase;
  onMenu(menu: 'none' | 'model' | 'attach'): void;
  onChange(text: string): void;
  onSend(): void;
  onStop(): void;
  onSearchButton(): void;
  onCloseSearch(): void;
  onFindStep(direction: 1 | -1): void;
  onPersona(entry: PersonaEntry): void;
  onFiles(kind: FileKind, files: FileList): void;
  onRemoveAttachment(id: string): void;
  /** Opens the media library from the attach menu; focus goes back to `trigger` when it closes. */
  onLibrary?(trigger: HTMLElement | null): void;
  /** The attach menu's phase, shown on the menu as `data-phase`. */
  attachPhase?: string;
  /** The attach menu's status line; `chooseAgain` reopens the file choice last made. */
  renderAttachStatus?(chooseAgain: () => void): ReactNode;
  /** Files being taken in, shown above the attachments. */
  intakeRows?: ReactNode;
  /** Opens the review of the message as it will be sent. */
  onReview?(): void;
}

const ACCEPT: Record<FileKind, string> = {
  image: 'image/*',
  document: '.pdf,.txt,.md,.doc,.docx,application/pdf,text/plain',
};

const ATTACH_TILES: { kind: FileKind | 'library'; label: string; hint: string }[] = [
  { kind: 'image', label: 'Photo or scan', hint: 'JPG · PNG · HEIC' },
  { kind: 'document', label: 'Document', hint: 'PDF · DOCX · TXT · CSV · MD' },
  { kind: 'library', label: 'From this chat', hint: 'ALREADY IN THIS CONVERSATION' },
];

export const Composer = forwardRef<ComposerHandle, ComposerProps>(function Composer(props, ref) {
  const field = useRef<HTMLTextAreaElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const pickingKind = useRef<FileKind>('image');
  const modelButton = useRef<HTMLButtonElement>(null);
  const attachButton = useRef<HTMLButtonElement>(null);
  const libraryButton = useRef<HTMLButtonElement>(null);
  const root = useRef<HTMLDivElement>(null);
  const pickerId = useId();
  const [picker, setPicker] = useState<MentionPickerState>({ kind: 'closed' });
  const [highlight, setHighlight] = useState(0);
  const [tile, setTile] = useState(0);
  const closeTimer = useRef<number | null>(null);
  const pendingCaret = useRef<number | null>(null);

  useImperativeHandle(ref, () => ({
    focus: () => field.current?.focus(),
    element: () => field.current,
  }));

  // The field grows with its text up to a limit, then scrolls.
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${Math.min(element.scrollHeight, 220)}px`;
    if (pendingCaret.current !== null) {
      element.setSelectionRange(pendingCaret.current, pendingCaret.current);
      pendingCaret.current = null;
    }
  }, [props.value]);

  useEffect(() => () => {
    if (closeTimer.current !== null) window.clearTimeout(closeTimer.current);
  }, []);

  // One menu at a time; a press outside the composer and the menu closes it.
  useEffect(() => {
    if (props.menu === 'none') return;
    const onPointer = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) props.onMenu('none');
    };
    document.addEventListener('pointerdown', onPointer, true);
    return () => document.removeEventListener('pointerdown', onPointer, true);
  }, [props.menu, props]);

  // A composer that becomes unavailable takes its menu with it.
  const unavailable = props.locked || props.searching;
  const { menu, onMenu } = props;
  useEffect(() => {
    if (unavailable && menu !== 'none') onMenu('none');
  }, [unavailable, menu, onMenu]);

  const refreshPicker = (text: string, caret: number) => {
    if (props.searching) {
      setPicker({ kind: 'closed' });
      return;
    }
    const next = mentionPickerState(text, caret, props.participants);
    setPicker((previous) => {
      if (next.kind !== 'picker' || previous.kind !== 'picker' || previous.query !== next.query) setHighlight(0);
      return next;
    });
  };

  const pickerOpen = picker.kind === 'picker' && picker.matches.length > 0;

  const choose = (participant: Participant) => {
    const element = field.current;
    if (!element) return;
    const edit = chooseMention(props.value, element.selectionStart ?? props.value.length, participant);
    pendingCaret.current = edit.caret;
    props.onChange(edit.text);
    setPicker({ kind: 'closed' });
  };

  const chooseFile = (kind: FileKind) => {
    pickingKind.current = kind;
    if (fileInput.current) {
      fileInput.current.accept = ACCEPT[kind];
      fileInput.current.click();
    }
  };

  const closeMenu = (menu: 'model' | 'attach') => {
    props.onMenu('none');
    (menu === 'model' ? modelButton : attachButton).current?.focus();
  };

  const onKeyDown = (event: React.KeyboardEvent<HTMLTextAreaElement>) => {
    // An input method's composition owns these keys until it is confirmed.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (pickerOpen && picker.kind === 'picker') {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        setHighlight((index) => moveHighlight(index, picker.matches.length, event.key === 'ArrowDown' ? 'down' : 'up'));
        return;
      }
      if (event.key === 'Enter' || event.key === 'Tab') {
        event.preventDefault();
        const participant = picker.matches[highlight];
        if (participant) choose(participant);
        return;
      }
      if (event.key === 'Escape') {
        event.preventDefault();
        setPicker({ kind: 'closed' });
        return;
      }
    }
    if (props.searching) {
      if (event.key === 'Enter') {
        event.preventDefault();
        props.onFindStep(event.shiftKey ? -1 : 1);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        props.onCloseSearch();
      }
      return;
    }
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      if (props.canSend) props.onSend();
      return;
    }
    if (event.key === 'Escape' && props.running) {
      event.preventDefault();
      props.onStop();
    }
  };

  const sendLabel = props.running ? 'Stop current send' : 'Send message';
  return (
    <div ref={root} className="composer" data-searching={props.searching ? 'true' : undefined} data-locked={props.locked ? 'true' : undefined}>
      {pickerOpen && picker.kind === 'picker' ? <MentionPicker id={pickerId} matches={picker.matches} highlight={highlight} onChoose={choose} /> : null}
      {picker.kind === 'suggestion' && !props.searching ? (
        <ConversionHint
          suggestion={picker.suggestion}
          onAccept={() => {
            props.onChange(acceptConversion(props.value, picker.suggestion.participant));
            setPicker({ kind: 'closed' });
          }}
        />
      ) : null}
      {props.modelPhase !== 'closed' ? (
        <PersonaChooser
          entries={props.personas}
          currentId={props.persona?.persona.id ?? ''}
          phase={props.modelPhase}
          onChoose={(entry) => {
            props.onPersona(entry);
            props.onMenu('none');
            field.current?.focus();
          }}
          onClose={() => closeMenu('model')}
        />
      ) : null}
      {props.menu === 'attach' ? (
        <div
          className="composer-menu composer-menu--attach"
          role="group"
          aria-label="Attachment sources"
          data-phase={props.attachPhase}
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              closeMenu('attach');
            } else if (['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(event.key)) {
              event.preventDefault();
              const last = ATTACH_TILES.length - 1;
              const next = event.key === 'Home' ? 0 : event.key === 'End' ? last : Math.min(last, Math.max(0, tile + (event.key === 'ArrowRight' ? 1 : -1)));
              setTile(next);
              root.current?.querySelectorAll<HTMLButtonElement>('.attach-tile')[next]?.focus();
            }
          }}
        >
          {ATTACH_TILES.map((entry, index) => (
            <button
              key={entry.kind}
              type="button"
              className="attach-tile"
              autoFocus={index === 0}
              onFocus={() => setTile(index)}
              onClick={() => {
                if (entry.kind === 'library') {
                  props.onMenu('none');
                  props.onLibrary?.(attachButton.current);
                  return;
                }
                chooseFile(entry.kind);
              }}
            >
              <span className="attach-tile__icon" aria-hidden="true">
                {entry.kind === 'image' ? <PhotoIcon /> : entry.kind === 'document' ? <FileIcon /> : <ThreadMediaIcon />}
              </span>
              <span className="attach-tile__label">{entry.label}</span>
            </button>
          ))}
          <span className="composer-menu__hint">{ATTACH_TILES[tile]?.hint}</span>
          {props.renderAttachStatus?.(() => chooseFile(pickingKind.current))}
        </div>
      ) : null}
      <input
        ref={fileInput}
        type="file"
        hidden
        multiple
        onChange={(event) => {
          // The menu stays open while the intake reads what was picked; it closes once that is in the draft.
          if (event.target.files && event.target.files.length > 0) props.onFiles(pickingKind.current, event.target.files);
          event.target.value = '';
        }}
      />
      <div className="composer__frame">
        {props.searching ? null : props.intakeRows}
        {props.attachments.length > 0 && !props.searching ? (
          <ul className="composer__attachments" aria-label="Attachments">
            {props.attachments.map((attachment) => (
              <li key={attachment.id} className="composer__attachment" data-draft-attachment={attachment.id} tabIndex={-1}>
                {attachment.type === 'image' && attachment.url !== '' ? <img className="composer__attachment-thumb" src={attachment.url} alt="" /> : null}
                <span className="visually-hidden">Attached: </span>
                <span className="composer__attachment-name">{attachment.name}</span>
                <button type="button" aria-label={`Remove ${attachment.name}`} onClick={() => props.onRemoveAttachment(attachment.id)}>
                  <CloseIcon />
                </button>
              </li>
            ))}
          </ul>
        ) : null}
        <textarea
          ref={field}
          className="composer__field"
          rows={1}
          value={props.value}
          placeholder={props.searching ? SEARCH_PLACEHOLDER : COMPOSER_PLACEHOLDER}
          aria-label={props.searching ? SEARCH_PLACEHOLDER : COMPOSER_PLACEHOLDER}
          aria-controls={pickerOpen ? pickerId : undefined}
          aria-activedescendant={pickerOpen ? `${pickerId}-${highlight}` : undefined}
          aria-autocomplete={props.searching ? undefined : 'list'}
          disabled={props.locked}
          onChange={(event) => {
            props.onChange(event.target.value);
            refreshPicker(event.target.value, event.target.selectionStart ?? event.target.value.length);
          }}
          onSelect={(event) => {
            const element = event.currentTarget;
            if (picker.kind === 'picker') refreshPicker(element.value, element.selectionStart ?? element.value.length);
          }}
          onKeyDown={onKeyDown}
          onFocus={() => {
            if (closeTimer.current !== null) window.clearTimeout(closeTimer.current);
          }}
          onBlur={() => {
            closeTimer.current = window.setTimeout(() => setPicker({ kind: 'closed' }), PICKER_CLOSE_DELAY_MS);
          }}
        />
        <div className="composer__bar">
          <button type="button" className="composer__icon" aria-label={props.searching ? 'Next search match' : 'Search this chat'} title={props.searching ? 'Next match' : 'Search'} onClick={props.onSearchButton}>
            <SearchIcon />
          </button>
          <button
            ref={attachButton}
            type="button"
            className="composer__icon"
            aria-label={props.searching ? 'Close search' : 'Attach'}
            aria-expanded={props.searching ? undefined : props.menu === 'attach'}
            title={props.searching ? 'Close search' : 'Attach'}
            onClick={() => (props.searching ? props.onCloseSearch() : props.onMenu(props.menu === 'attach' ? 'none' : 'attach'))}
          >
            {props.searching ? <CloseIcon /> : <AttachIcon />}
          </button>
          {props.searching || !props.persona ? null : (
            <button
              ref={modelButton}
              type="button"
              className="composer__model"
              aria-label={personaButtonLabel(props.persona)}
              aria-expanded={props.menu === 'model'}
              aria-haspopup="listbox"
              title={props.persona.detail}
              onClick={() => props.onMenu(props.menu === 'model' ? 'none' : 'model')}
            >
              <PersonaFigure appearance={props.persona.persona.appearance} size={20} />
              <span>{props.persona.persona.name}</span>
              <span className="composer__model-name">{props.persona.modelName}</span>
              <ChevronDownIcon />
            </button>
          )}
          <span className="composer__spacer" />
          {props.onLibrary && !props.searching ? (
            <button
              ref={libraryButton}
              type="button"
              className="composer__icon"
              aria-label={LIBRARY_TRIGGER_LABEL}
              title={LIBRARY_TRIGGER_LABEL}
              disabled={props.locked}
              onClick={() => {
                props.onMenu('none');
                props.onLibrary?.(libraryButton.current);
              }}
            >
              <ThreadMediaIcon />
            </button>
          ) : null}
          {props.onReview && !props.searching ? (
            <button
              type="button"
              className="composer__icon"
              aria-label="Review what will be sent"
              title="Review what will be sent"
              disabled={props.locked || !props.canSend}
              onClick={props.onReview}
            >
              <ReviewIcon />
            </button>
          ) : null}
          <button
            type="button"
            className="composer__send"
            data-mode={props.running ? 'stop' : 'send'}
            aria-label={sendLabel}
            title={props.running ? 'Stop' : 'Send'}
            disabled={props.searching || props.locked || (!props.running && !props.canSend)}
            onClick={() => (props.running ? props.onStop() : props.onSend())}
          >
            {props.running ? <StopIcon /> : <SendIcon />}
          </button>
        </div>
      </div>
    </div>
  );
});
