// The settings sheet's frame: a full-window dialog that grows out of the control it was opened
// from, a tab list of sections that arrow keys and sideways drags move through, and the slide
// between sections. It knows nothing of what the sections hold.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { PillButton } from '../../controls/pill-button/index.ts';
import { labelTextClass } from '../../controls/label-text/index.ts';
import { segmentedClass, segmentedItemClass } from '../../controls/segmented/index.ts';
import { TabList } from '../../controls/tab-list/index.ts';
import { inertOutside, keepTabInside } from '../../controls/modal/modal.browser.ts';
import { arrowTarget, dragTarget, slideFrom, stripFollow } from './navigation.ts';
import './sheet.css';

export interface SheetSection {
  id: string;
  label: string;
  render(): ReactNode;
}

export interface SheetShellProps {
  open: boolean;
  onClose(): void;
  /** Where focus goes back to on closing; the sheet grows out of it. Else the element focused before. */
  returnFocusTo?: HTMLElement | null;
  sections: readonly SheetSection[];
}

export const sheetTexts = Object.freeze({ dialog: 'Settings', eyebrow: 'Settings', done: 'Done', tabs: 'Settings sections' });

type Phase = 'open' | 'closing' | 'closed';

const openMs = 320;
const closeMs = 170;
const slideMs = 360;
const easeOut = 'cubic-bezier(0.2, 0.8, 0.2, 1)';

function reducedMotion(): boolean {
  return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
}

function isTextEntry(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('input, textarea, select, [contenteditable="true"]') !== null;
}

interface Drag {
  pointerId: number;
  startX: number;
  startY: number;
  dragging: boolean;
  samples: { x: number; t: number }[];
}

export function SheetShell({ open, onClose, returnFocusTo, sections }: SheetShellProps) {
  const [phase, setPhase] = useState<Phase>(open ? 'open' : 'closed');
  const [index, setIndex] = useState(0);
  const [leaving, setLeaving] = useState<{ index: number; direction: number } | null>(null);
  const sheetRef = useRef<HTMLDivElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const leavingRef = useRef<HTMLDivElement>(null);
  const stripRef = useRef<HTMLDivElement>(null);
  const tabRefs = useRef<(HTMLButtonElement | null)[]>([]);
  const restoreTo = useRef<HTMLElement | null>(null);
  const drag = useRef<Drag | null>(null);
  const suppressClick = useRef(false);
  const travel = useRef(0);

  // Opening and closing are decided while rendering, so the first frame already shows the right phase.
  if (open && phase !== 'open') {
    setPhase('open');
    setIndex(0);
    setLeaving(null);
  } else if (!open && phase === 'open') {
    setPhase('closing');
  }

  const isOpen = phase === 'open';
  useLayoutEffect(() => {
    const sheet = sheetRef.current;
    if (!isOpen || !sheet) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    restoreTo.current = returnFocusTo ?? before;
    const undoInert = inertOutside(sheet);
    tabRefs.current[0]?.focus({ preventScroll: true });
    if (!reducedMotion()) {
      const origin = restoreTo.current?.getBoundingClientRect();
      if (origin && origin.width > 0) {
        sheet.style.transformOrigin = `${origin.left + origin.width / 2}px ${origin.top + origin.height / 2}px`;
      }
      sheet.animate([{ opacity: 0, transform: 'scale(0.9)' }, { opacity: 1, transform: 'none' }], { duration: openMs, easing: easeOut });
    }
    return undoInert;
    // Runs once per opening: the focus target and the origin are the ones the opening had.
  }, [isOpen]);

  // Focus goes back on closing, unless the user has already put it somewhere else. This runs as
  // an effect of its own, not as the cleanup above: React puts focus back where it was before a
  // commit once the commit's cleanups have run.
  useLayoutEffect(() => {
    const target = restoreTo.current;
    if (isOpen || target === null) return;
    restoreTo.current = null;
    const now = document.activeElement;
    const lost = now === null || now === document.body || sheetRef.current?.contains(now) === true;
    if (lost && target.isConnected) target.focus({ preventScroll: true });
  }, [isOpen]);

  useEffect(() => {
    const sheet = sheetRef.current;
    if (phase !== 'closing') return;
    if (!sheet || reducedMotion()) return setPhase('closed');
    const animation = sheet.animate([{ opacity: 1, transform: 'none' }, { opacity: 0, transform: 'scale(0.96)' }], {
      duration: closeMs,
      easing: 'ease-in',
      fill: 'forwards',
    });
    animation.onfinish = () => setPhase((current) => (current === 'closing' ? 'closed' : current));
    return () => animation.cancel();
  }, [phase]);

  const goTo = useCallback(
    (target: number, focusTab: boolean) => {
      if (focusTab) tabRefs.current[target]?.focus({ preventScroll: true });
      if (target === index) return;
      travel.current = target > index ? 1 : -1;
      setLeaving(reducedMotion() ? null : { index, direction: travel.current });
      setIndex(target);
    },
    [index],
  );

  // A changed section shows its tab and slides in from the side of travel.
  useLayoutEffect(() => {
    tabRefs.current[index]?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
    const panel = panelRef.current;
    const old = leavingRef.current;
    if (!leaving || !panel) return;
    const shift = `${leaving.direction * slideFrom * 100}%`;
    panel.animate([{ transform: `translateX(${shift})`, opacity: 0 }, { transform: 'none', opacity: 1 }], { duration: slideMs, easing: easeOut });
    const out = old?.animate([{ transform: 'none', opacity: 1 }, { transform: `translateX(${-leaving.direction * slideFrom * 100}%)`, opacity: 0 }], {
      duration: slideMs * 0.7,
      easing: 'ease-in',
      fill: 'forwards',
    });
    const done = () => setLeaving(null);
    if (out) out.onfinish = done;
    else done();
    return () => out?.cancel();
  }, [index, leaving]);

  function onSheetKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key === 'Escape' && !event.defaultPrevented) {
      event.preventDefault();
      onClose();
      return;
    }
    keepTabInside(event.nativeEvent, event.currentTarget);
  }

  function setDragOffset(offset: number, animate: boolean) {
    const panel = panelRef.current;
    const strip = stripRef.current;
    const apply = (el: HTMLElement | null, x: number) => {
      if (!el) return;
      if (animate && x === 0 && el.style.transform !== '') {
        const from = el.style.transform;
        el.style.transform = '';
        el.animate([{ transform: from }, { transform: 'none' }], { duration: 220, easing: easeOut });
      } else {
        el.style.transform = x === 0 ? '' : `translateX(${x}px)`;
      }
    };
    apply(panel, offset);
    apply(strip, offset * stripFollow);
  }

  function onPointerDown(event: PointerEvent<HTMLDivElement>) {
    if (event.button !== 0 || !event.isPrimary || isTextEntry(event.target)) return;
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startY: event.clientY, dragging: false, samples: [{ x: event.clientX, t: event.timeStamp }] };
  }

  function onPointerMove(event: PointerEvent<HTMLDivElement>) {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const dx = event.clientX - current.startX;
    const dy = event.clientY - current.startY;
    if (!current.dragging) {
      if (Math.abs(dx) < 8 || Math.abs(dx) < Math.abs(dy) * 1.5) {
        if (Math.abs(dy) > 12) drag.current = null;
        return;
      }
      current.dragging = true;
      event.currentTarget.setPointerCapture(event.pointerId);
    }
    current.samples = [...current.samples.filter((s) => event.timeStamp - s.t < 90), { x: event.clientX, t: event.timeStamp }];
    setDragOffset(dx, false);
  }

  function onPointerEnd(event: PointerEvent<HTMLDivElement>) {
    const current = drag.current;
    drag.current = null;
    if (!current?.dragging || current.pointerId !== event.pointerId) return;
    suppressClick.current = true;
    const offset = event.clientX - current.startX;
    const first = current.samples[0]!;
    const elapsed = (event.timeStamp - first.t) / 1000;
    const velocity = elapsed > 0 ? (event.clientX - first.x) / elapsed : 0;
    const width = event.currentTarget.getBoundingClientRect().width;
    const target = event.type === 'pointercancel' ? index : dragTarget({ offset, velocity, width }, index, sections.length);
    setDragOffset(0, target === index && !reducedMotion());
    if (target !== index) goTo(target, false);
  }

  if (phase === 'closed') return null;
  const section = sections[index];
  const leavingSection = leaving ? sections[leaving.index] : undefined;

  return createPortal(
    <div
      ref={sheetRef}
      className="settings-sheet"
      role="dialog"
      aria-modal="true"
      aria-label={sheetTexts.dialog}
      data-phase={phase}
      onKeyDown={onSheetKeyDown}
    >
      <header className="settings-sheet__bar">
        <span className={`${labelTextClass} settings-sheet__eyebrow`}>{sheetTexts.eyebrow}</span>
        <div className="settings-sheet__strip-clip">
          <TabList
            ref={stripRef}
            label={sheetTexts.tabs}
            tabs={sections}
            selected={section?.id ?? ''}
            onSelect={(id) => goTo(sections.findIndex((s) => s.id === id), false)}
            keyTarget={arrowTarget}
            tabId={(id) => `settings-tab-${id}`}
            panelId={(id) => `settings-panel-${id}`}
            className={`${segmentedClass} settings-sheet__tabs`}
            tabClassName={`${segmentedItemClass} settings-sheet__tab`}
            tabElement={(i, element) => void (tabRefs.current[i] = element)}
          />
        </div>
        <PillButton className="settings-sheet__done" onClick={onClose}>
          {sheetTexts.done}
        </PillButton>
      </header>
      <div
        className="settings-sheet__viewport"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
        onClickCapture={(event) => {
          if (!suppressClick.current) return;
          suppressClick.current = false;
          event.preventDefault();
          event.stopPropagation();
        }}
      >
        {leavingSection && (
          <div ref={leavingRef} key={`leaving-${leavingSection.id}`} className="settings-sheet__panel settings-sheet__panel--leaving" aria-hidden="true" inert>
            {leavingSection.render()}
          </div>
        )}
        {section && (
          <div
            ref={panelRef}
            key={section.id}
            className="settings-sheet__panel"
            role="tabpanel"
            id={`settings-panel-${section.id}`}
            aria-labelledby={`settings-tab-${section.id}`}
          >
            {section.render()}
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}
