// The conversation frame: the rounded frame on the right of the dock (or the whole window in the
// column layout) and what fills it. When its left edge moves (tuck, layout) the content is laid
// out once at the new size and slides from where it was, a transform only.
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import type { FrameGeometry } from '../model/geometry.ts';
import { useBoard, useMainWindow } from '../navigation-context.tsx';
import { listedConversations } from '../model/conversations.ts';
import { FrameShadow } from './frame-shadow.tsx';
import './frame-shadow.css';
import './conversation-frame.css';

export interface FrameProps {
  width: number;
  height: number;
  inset: number;
  compact: boolean;
}

/** What fills the frame until the conversation surface takes it: the conversation's name. */
export function PlainConversation(props: { conversationId: string; frame: FrameProps; compactControls?: ReactNode }) {
  const name = useBoard((state) => listedConversations(state.workspaces).find((entry) => entry.id === props.conversationId)?.name ?? '');
  return (
    <div className="plain-conversation" data-compact={props.frame.compact || undefined}>
      <div className="plain-conversation__title-row">
        <h1 className="plain-conversation__name">{name}</h1>
        {props.compactControls ? <div className="plain-conversation__controls">{props.compactControls}</div> : null}
      </div>
    </div>
  );
}

export function ConversationFrame(props: { rect: FrameGeometry; children: ReactNode }) {
  const { reducedMotion } = useMainWindow();
  const element = useRef<HTMLDivElement>(null);
  const lastX = useRef(props.rect.x);
  useLayoutEffect(() => {
    const from = lastX.current;
    lastX.current = props.rect.x;
    const node = element.current;
    if (!node || from === props.rect.x || reducedMotion() || typeof node.animate !== 'function') return;
    node.animate([{ transform: `translateX(${from - props.rect.x}px)` }, { transform: 'translateX(0)' }], {
      duration: 320,
      easing: 'cubic-bezier(0.3, 0.7, 0.2, 1)',
    });
  }, [props.rect.x, reducedMotion]);
  return (
    <div
      ref={element}
      className="conversation-frame frame-shadow"
      style={{ left: props.rect.x, top: props.rect.y, width: props.rect.width, height: props.rect.height, borderRadius: props.rect.radius, ...frameSize(props.rect) }}
    >
      <FrameShadow />
      <div className="conversation-frame__content">{props.children}</div>
    </div>
  );
}

/** The frame's size and corner radius for what inside it follows its rounded edge. */
export function frameSize(rect: { width: number; height: number; radius: number }): Record<string, string> {
  return { '--frame-radius': `${rect.radius}px`, '--frame-width': `${rect.width}px`, '--frame-height': `${rect.height}px` };
}
