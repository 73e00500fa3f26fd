// The chart sheet: a dialog over the conversation frame, with the frame's corners, that lays the
// digest's sections out as a grid of tiles. It opens growing out of the frame, takes the focus in
// and gives it back on closing; Escape first folds an expanded media tile, then closes.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import type { FrameGeometry } from '../../main-window/index.ts';
import { LabelText } from '../../controls/label-text/index.ts';
import { PillButton } from '../../controls/pill-button/index.ts';
import { gridMetrics } from '../model/grid.ts';
import { chartTexts } from '../model/texts.ts';
import { ChartSections, MediaExpanded, type MediaState } from '../tiles/index.ts';
import { prefersReducedMotion } from '../../conversation/platform/motion.browser.ts';
import { inertOutside, keepTabInside } from '../../controls/modal/modal.browser.ts';
import { useChartView } from './use-chart-digest.tsx';
import './chart-sheet.css';

export interface ChartSheetProps {
  /** The workspace whose chart is open; null while closed. */
  workspaceId: string | null;
  frame: FrameGeometry | null;
  onClose(): void;
}

const FRAME_RADIUS = 34;
const closeMs = 160;

/** Keeps the last chart on screen while it plays its closing motion. */
export function ChartSheet(props: ChartSheetProps) {
  const [shown, setShown] = useState<string | null>(props.workspaceId);
  const [closing, setClosing] = useState(false);
  if (props.workspaceId !== null && (shown !== props.workspaceId || closing)) {
    setShown(props.workspaceId);
    setClosing(false);
  } else if (props.workspaceId === null && shown !== null && !closing) {
    setClosing(true);
  }
  if (shown === null || !props.frame) return null;
  return (
    <OpenChart
      key={shown}
      workspaceId={shown}
      frame={props.frame}
      closing={closing}
      onClose={props.onClose}
      onClosed={() => {
        setShown(null);
        setClosing(false);
      }}
    />
  );
}

interface OpenChartProps {
  workspaceId: string;
  frame: FrameGeometry;
  closing: boolean;
  onClose(): void;
  onClosed(): void;
}

function OpenChart({ workspaceId, frame, closing, onClose, onClosed }: OpenChartProps) {
  const view = useChartView(workspaceId);
  const sheet = useRef<HTMLDivElement>(null);
  const done = useRef<HTMLButtonElement>(null);
  const restoreTo = useRef<HTMLElement | null>(null);
  const [media, setMediaState] = useState<MediaState>({ phase: 'folded' });
  const setMedia = useCallback((next: MediaState) => {
    setMediaState(next);
    if (next.phase === 'folded') requestAnimationFrame(() => sheet.current?.querySelector<HTMLElement>('[data-tile="media"] button')?.focus({ preventScroll: true }));
  }, []);
  const undoInert = useRef<(() => void) | null>(null);
  const releaseInert = useCallback(() => {
    undoInert.current?.();
    undoInert.current = null;
  }, []);
  const eyebrowId = useId();
  const nameId = useId();

  // Focus moves in at opening; the element that had it is remembered for the way back.
  useLayoutEffect(() => {
    const element = sheet.current;
    if (!element) return;
    restoreTo.current = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
    undoInert.current = inertOutside(element);
    done.current?.focus({ preventScroll: true });
    if (!prefersReducedMotion()) {
      element.animate([{ opacity: 0, transform: 'translateY(14px) scale(0.985)' }, { opacity: 1, transform: 'none' }], { duration: 300, easing: 'cubic-bezier(0.22, 1, 0.36, 1)' });
    }
    return () => {
      releaseInert();
      // Back where it came from, unless the user has put it somewhere else meanwhile.
      const target = restoreTo.current;
      const now = document.activeElement;
      const lost = now === null || now === document.body || element.contains(now);
      if (target?.isConnected && lost) target.focus({ preventScroll: true });
    };
  }, []);

  // A closing chart gives the page back at once, before another sheet opening in the same
  // commit makes the page inert for itself.
  useLayoutEffect(() => {
    if (closing) releaseInert();
  }, [closing, releaseInert]);

  useEffect(() => {
    const element = sheet.current;
    if (!closing) return;
    if (!element || prefersReducedMotion()) return onClosed();
    const animation = element.animate([{ opacity: 1, transform: 'none' }, { opacity: 0, transform: 'translateY(8px) scale(0.99)' }], { duration: closeMs, easing: 'ease-in', fill: 'forwards' });
    animation.onfinish = onClosed;
    return () => animation.cancel();
  }, [closing, onClosed]);

  // A workspace deleted elsewhere while its chart was open takes the chart with it.
  const absent = view.state === 'absent';
  useEffect(() => {
    if (absent) onClose();
  }, [absent, onClose]);

  if (view.state === 'absent') return null;

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key === 'Escape' && !event.defaultPrevented) {
      event.preventDefault();
      event.stopPropagation();
      if (media.phase !== 'folded') setMedia({ phase: 'folding' });
      else onClose();
      return;
    }
    if (sheet.current) keepTabInside(event.nativeEvent, sheet.current);
  }

  const metrics = gridMetrics(frame.width);
  const scope = view.scope === 'board' ? chartTexts.boardDialog : chartTexts.conversationDialog;
  return createPortal(
    <div className="chart-layer" data-closing={closing || undefined}>
      <div className="chart-layer__scrim" onPointerDown={onClose} />
      <div
        ref={sheet}
        className="chart-sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${eyebrowId} ${nameId}`}
        style={{ left: frame.x, top: frame.y, width: frame.width, height: frame.height, borderRadius: FRAME_RADIUS }}
        onKeyDown={onKeyDown}
      >
        <header className="chart-sheet__bar">
          <div className="chart-sheet__heading">
            <LabelText id={eyebrowId} className="chart-sheet__eyebrow">
              {scope}
            </LabelText>
            <h2 id={nameId} className="chart-sheet__name">
              {view.name}
            </h2>
          </div>
          <PillButton ref={done} className="chart-sheet__done" onClick={onClose}>
            {chartTexts.done}
          </PillButton>
        </header>
        <div className="chart-sheet__body" inert={media.phase !== 'folded' || undefined}>
          {view.state === 'loading' ? (
            <p className="chart-sheet__note" role="status">
              {chartTexts.loading}
            </p>
          ) : view.state === 'failed' ? (
            <div className="chart-sheet__failure" role="alert">
              <p className="chart-sheet__failure-title">{chartTexts.failedTitle}</p>
              <p className="chart-sheet__failure-line">{chartTexts.failedLine}</p>
            </div>
          ) : view.state === 'ready' ? (
            <ChartSections digest={view.digest} database={view.database} metrics={metrics} onCloseChart={onClose} onExpandMedia={() => setMedia({ phase: 'unfolding' })} />
          ) : null}
        </div>
        {view.state === 'ready' && media.phase !== 'folded' ? (
          <MediaExpanded media={view.digest.media} state={media} onState={setMedia} />
        ) : null}
      </div>
    </div>,
    document.body,
  );
}
