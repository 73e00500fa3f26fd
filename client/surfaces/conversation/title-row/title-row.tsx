// The conversation's name at the top of the frame, shrinking as the thread scrolls, with the
// Tools menu beside it. Pressing the name jumps to the other end of the conversation.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { actionLabel, conversationActions, JUMP_SUFFIX, titleScrim, type ConversationActionId, type ModifierPlatform } from '../model/actions.ts';
import { PeopleIcon, ToolsIcon } from '../icons/index.ts';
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
  /** Opens the people of the conversation. */
  onPeople?(): void;
}

export function TitleRow({ name, frameWidth, compactControls, platform, onTitle, onAction, inWindow = false, onPeople }: TitleRowProps) {
  const [open, setOpen] = useState(false);
  const [hovered, setHovered] = useState<string | null>(null);
  const pill = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const compact = compactControls !== undefined && compactControls !== null;
  useEffect(() => {
    if (!open) return;
    const previous = document.activeElement as HTMLElement | null;
    menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!menu.current?.contains(target) && !pill.current?.contains(target)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointer, true);
    return () => {
      document.removeEventListener('pointerdown', onPointer, true);
      if (previous && document.activeElement && menu.current?.contains(document.activeElement)) previous.focus();
    };
  }, [open]);
  return (
    <header className="title-row" data-compact={compact ? 'true' : undefined}>
      <span className="title-row__scrim" aria-hidden="true" style={{ width: `${titleScrim(frameWidth, name.length, compact)}px` }} />
      {compact ? <div className="title-row__compact">{compactControls}</div> : null}
      <button type="button" className="title-row__name" aria-label={`${name}${JUMP_SUFFIX}`} onClick={onTitle}>
        {name}
      </button>
      <div className="title-row__shortcuts" role="group" aria-label="Conversation shortcuts">
        {onPeople ? (
          <button type="button" className="title-row__tools title-row__people" aria-label="People in this conversation" title="People in this conversation" onClick={onPeople}>
            <PeopleIcon />
          </button>
        ) : null}
        <button
          ref={pill}
          type="button"
          className="title-row__tools"
          aria-haspopup="menu"
          aria-expanded={open}
          aria-label="Tools"
          onClick={() => setOpen((value) => !value)}
        >
          <ToolsIcon />
          <span>{hovered ?? 'Tools'}</span>
        </button>
        {open ? (
          <div
            ref={menu}
            className="tools-menu"
            role="menu"
            aria-label="Tools"
            onKeyDown={(event) => {
              const items = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
              const at = items.indexOf(document.activeElement as HTMLElement);
              if (event.key === 'Escape') {
                event.preventDefault();
                setOpen(false);
                pill.current?.focus();
              } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
                event.preventDefault();
                items[(at + (event.key === 'ArrowDown' ? 1 : -1) + items.length) % items.length]?.focus();
              }
            }}
          >
            {conversationActions.filter((action) => inWindow || !action.window).map((action) => {
              const label = actionLabel(action, platform);
              return (
                <button
                  key={action.id}
                  type="button"
                  role="menuitem"
                  className="tools-menu__item"
                  onPointerEnter={() => setHovered(action.label)}
                  onPointerLeave={() => setHovered(null)}
                  onClick={() => {
                    // Choosing closes the menu first, so the action finds the scene at rest.
                    setOpen(false);
                    setHovered(null);
                    onAction(action.id);
                  }}
                >
                  {label}
                </button>
              );
            })}
          </div>
        ) : null}
      </div>
    </header>
  );
}
