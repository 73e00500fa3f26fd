// The conversation's name at the top of the frame, shrinking as the thread scrolls, with the
// shortcut buttons beside it: the round details button and the Tools pill that opens the orbit.
// Pressing the name jumps to the other end of the conversation.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import {
  actionLabel,
  JUMP_SUFFIX,
  offeredActions,
  SHORTCUT_JUMP_SCROLL,
  shortcutText,
  titleScrim,
  UNAVAILABLE_SUFFIX,
  type ConversationActionId,
  type ModifierPlatform,
} from '../model/actions.ts';
import { InfoIcon, PeopleIcon, ToolsIcon } from '../icons/index.ts';
import { ToolsOrbit } from '../tools-orbit/index.ts';
import './title-row.css';

export interface TitleRowProps {
  name: string;
  frameWidth: number;
  compactControls?: ReactNode;
  platform: ModifierPlatform;
  onTitle(): void;
  onAction(id: ConversationActionId): void;
  /** Whether the main window is around the surface: its actions (deck, tabs, sheets) are offered then. */
  inWindow?: boolean;
  /** The developer experience adds its own tools. */
  developer?: boolean;
  /** Whether this conversation's chart is open. */
  chartOpen?: boolean;
  /** The scene belongs to another surface for now: the shortcuts wait. */
  shortcutsDisabled?: boolean;
  /** The thread's scroll offset at this moment. */
  scrollOffset?(): number;
  /** Opens the people of the conversation. */
  onPeople?(): void;
}

const shortcutTitle = (label: string, enabled: boolean) => (enabled ? label : label + UNAVAILABLE_SUFFIX);

export function TitleRow({
  name,
  frameWidth,
  compactControls,
  platform,
  onTitle,
  onAction,
  inWindow = false,
  developer = false,
  chartOpen = false,
  shortcutsDisabled = false,
  scrollOffset,
  onPeople,
}: TitleRowProps) {
  const [open, setOpen] = useState(false);
  const [hovered, setHovered] = useState<string | null>(null);
  const header = useRef<HTMLElement>(null);
  const pill = useRef<HTMLButtonElement>(null);
  const orbitId = useId();
  const compact = compactControls !== undefined && compactControls !== null;
  const actions = offeredActions(inWindow, developer).map((action) => ({ id: action.id, label: actionLabel(action, platform), caption: action.label }));
  const detailsLabel = `Conversation details (${shortcutText('I', platform)})`;
  const detailsEnabled = inWindow && !shortcutsDisabled;
  const toolsEnabled = !shortcutsDisabled;

  // Scrolled into the thread, a shortcut first takes the reader back, as the title does.
  const jumpFirst = () => {
    if ((scrollOffset?.() ?? 0) > SHORTCUT_JUMP_SCROLL) onTitle();
  };
  const close = () => setOpen(false);
  useEffect(() => {
    if (shortcutsDisabled) setOpen(false);
  }, [shortcutsDisabled]);

  return (
    <header ref={header} className="title-row" data-compact={compact ? 'true' : undefined} data-orbit={open ? 'open' : undefined}>
      <span className="title-row__scrim" aria-hidden="true" style={{ width: `${titleScrim(frameWidth, name.length, compact)}px` }} />
      {compact ? <div className="title-row__compact">{compactControls}</div> : null}
      <button type="button" className="title-row__name" aria-label={`${name}${JUMP_SUFFIX}`} onClick={onTitle}>
        {name}
      </button>
      {open ? (
        <ToolsOrbit
          id={orbitId}
          actions={actions}
          header={header}
          pill={pill}
          onHover={setHovered}
          onClose={close}
          onChoose={(id) => {
            // The orbit is gone (and the focus back) before the action runs, so it finds the scene as it was.
            flushSync(close);
            onAction(id);
          }}
        />
      ) : null}
      <div className="title-row__shortcuts" role="group" aria-label="Conversation shortcuts">
        {onPeople ? (
          <button type="button" className="title-row__round title-row__people" aria-label="People in this conversation" title="People in this conversation" onClick={onPeople}>
            <PeopleIcon />
          </button>
        ) : null}
        <button
          type="button"
          className="title-row__round"
          aria-label={detailsLabel}
          title={shortcutTitle(detailsLabel, detailsEnabled)}
          aria-pressed={chartOpen}
          disabled={!detailsEnabled}
          onClick={() => {
            jumpFirst();
            onAction('details');
          }}
        >
          <InfoIcon />
        </button>
        <button
          ref={pill}
          type="button"
          className="title-row__tools"
          aria-haspopup="menu"
          aria-expanded={open}
          aria-controls={open ? orbitId : undefined}
          aria-label="Tools"
          title={shortcutTitle('Tools', toolsEnabled)}
          disabled={!toolsEnabled}
          data-showing={open && hovered ? 'action' : undefined}
          onClick={() => {
            if (!open) jumpFirst();
            setOpen((value) => !value);
          }}
        >
          {open && hovered ? (
            <span className="title-row__tools-label">{hovered}</span>
          ) : (
            <>
              <ToolsIcon />
              <span className="title-row__tools-label title-row__tools-word">Tools</span>
            </>
          )}
        </button>
      </div>
    </header>
  );
}
