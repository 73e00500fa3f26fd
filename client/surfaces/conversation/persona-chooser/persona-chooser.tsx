// The composer's persona chooser: a horizontal carousel, one persona per slot, the centred one
// being the one Enter, Space or a tap outside the cards uses; a tap on a card uses that card. A wheel scrubs it and settles on a slot after a pause;
// a drag past a few pixels scrubs it and flings on release; the step buttons and the arrow keys
// spring it slot by slot. The motion is carousel.ts's; this view feeds it input and frames and
// writes the strip's transform straight to the DOM, so a frame of motion re-renders nothing.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent as ReactKeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import type { PersonaEntry } from '../../../conversation/personas/offering.ts';
import { PersonaFigure } from '../../personas/index.ts';
import { ChevronDownIcon } from '../icons/index.ts';
import { prefersReducedMotion } from '../platform/motion.browser.ts';
import {
  advance,
  carouselAt,
  centredIndex,
  fling,
  isMoving,
  moveTo,
  pressAt,
  releaseVelocity,
  scrub,
  settle,
  SLOT_WIDTH,
  slotDistance,
  stepTo,
  wheel,
  wheelPixels,
  WHEEL_SNAP_MS,
  type CarouselState,
  type DragGesture,
} from './carousel.ts';
import { chooserInteractive, type ChooserPhase } from './chooser-phase.ts';
import '../../tokens.css';
import './persona-chooser.css';

export const CHOOSE_PERSONA = 'Choose persona';
export const TAP_HINT = 'Tap anywhere to use this persona';

export function personaOptionLabel(entry: PersonaEntry): string {
  return `${entry.persona.name}: ${entry.persona.role}, using ${entry.modelName}`;
}

export function personaButtonLabel(entry: PersonaEntry): string {
  return `Persona: ${entry.persona.name}, using ${entry.modelName}`;
}

export interface PersonaChooserProps {
  entries: readonly PersonaEntry[];
  currentId: string;
  phase: ChooserPhase;
  onChoose(entry: PersonaEntry): void;
  onClose(): void;
}

/** The slot keys and taps act on: where the strip is heading, else where it stands. */
const focusedIndex = (state: CarouselState): number => state.target ?? centredIndex(state);

export function PersonaChooser({ entries, currentId, phase, onChoose, onClose }: PersonaChooserProps) {
  const carousel = useRef<CarouselState>(carouselAt(entries.length, entries.findIndex((entry) => entry.persona.id === currentId)));
  const [highlight, setHighlight] = useState(() => focusedIndex(carousel.current));
  const [chosen, setChosen] = useState<string | null>(null);
  const listbox = useRef<HTMLDivElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const track = useRef<HTMLUListElement>(null);
  const frame = useRef<number | null>(null);
  const snapTimer = useRef<number | null>(null);
  const gesture = useRef<DragGesture | null>(null);
  const hintId = useId();
  const interactive = chooserInteractive(phase) && chosen === null;
  const live = useRef({ entries, interactive, onChoose });
  live.current = { entries, interactive, onChoose };

  const draw = useCallback(() => {
    const state = carousel.current;
    const strip = track.current;
    if (!strip) return;
    strip.style.transform = `translate3d(${-state.offset - SLOT_WIDTH / 2}px, 0, 0)`;
    const slots = strip.children;
    for (let index = 0; index < slots.length; index += 1) {
      const slot = slots[index] as HTMLElement;
      const distance = Math.abs(slotDistance(state, index));
      slot.style.setProperty('--nearness', Math.max(0, 1 - distance).toFixed(3));
      slot.style.setProperty('--farness', Math.min(2, distance).toFixed(3));
    }
    setHighlight(focusedIndex(state));
  }, []);

  const stopFrames = () => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
  };

  // Springs the strip until it rests on its target.
  const run = useCallback(() => {
    if (frame.current !== null) return;
    let last = performance.now();
    const tick = (time: number) => {
      const dt = Math.min(0.05, Math.max(0, (time - last) / 1000));
      last = time;
      carousel.current = advance(carousel.current, dt, prefersReducedMotion());
      draw();
      frame.current = isMoving(carousel.current) ? requestAnimationFrame(tick) : null;
    };
    if (prefersReducedMotion()) {
      carousel.current = advance(carousel.current, 0, true);
      draw();
      return;
    }
    frame.current = requestAnimationFrame(tick);
  }, [draw]);

  const clearSnap = () => {
    if (snapTimer.current !== null) window.clearTimeout(snapTimer.current);
    snapTimer.current = null;
  };

  const go = useCallback(
    (index: number) => {
      clearSnap();
      carousel.current = stepTo(carousel.current, index);
      draw();
      run();
    },
    [draw, run],
  );

  const choose = useCallback((index: number) => {
    const { entries: current, interactive: open, onChoose: take } = live.current;
    const entry = current[index];
    if (!open || !entry) return;
    setChosen(entry.persona.id);
    take(entry);
  }, []);

  // Reopened while it was still leaving: a fresh chooser, centred on the persona in use.
  const currentIndex = entries.findIndex((entry) => entry.persona.id === currentId);
  useEffect(() => {
    if (phase !== 'entering' || chosen === null) return;
    setChosen(null);
    carousel.current = carouselAt(entries.length, currentIndex);
    draw();
    listbox.current?.focus({ preventScroll: true });
  }, [phase, chosen, entries.length, currentIndex, draw]);

  // The personas on offer may change while the chooser is open; the strip keeps its place.
  useLayoutEffect(() => {
    if (carousel.current.count !== entries.length) {
      carousel.current = { ...carousel.current, count: entries.length };
      carousel.current = settle(carousel.current);
      run();
    }
    draw();
  }, [entries.length, draw, run]);

  useEffect(() => {
    listbox.current?.focus({ preventScroll: true });
    return () => {
      stopFrames();
      clearSnap();
    };
  }, []);

  // The wheel must be able to refuse the page's own scroll, which a passive listener cannot.
  useEffect(() => {
    const element = stage.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (!live.current.interactive) return;
      event.preventDefault();
      stopFrames();
      carousel.current = wheel(carousel.current, wheelPixels(event, window.innerHeight));
      draw();
      clearSnap();
      snapTimer.current = window.setTimeout(() => {
        snapTimer.current = null;
        carousel.current = settle(carousel.current);
        run();
      }, WHEEL_SNAP_MS);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [draw, run]);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!interactive || event.button !== 0 || (event.target as Element).closest('button')) return;
    stopFrames();
    clearSnap();
    carousel.current = { ...carousel.current, target: null, velocity: 0 };
    gesture.current = pressAt(event.clientX, event.timeStamp, carousel.current);
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const held = gesture.current;
    if (!held) return;
    const wasScrubbing = held.scrubbing;
    gesture.current = moveTo(held, event.clientX, event.timeStamp);
    if (!gesture.current.scrubbing) return;
    if (!wasScrubbing) event.currentTarget.setPointerCapture(event.pointerId);
    carousel.current = scrub(carousel.current, gesture.current.startOffset, event.clientX - gesture.current.startX);
    draw();
  };

  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const held = gesture.current;
    gesture.current = null;
    if (!held) return;
    if (held.scrubbing) {
      carousel.current = fling(carousel.current, releaseVelocity(moveTo(held, event.clientX, event.timeStamp), event.timeStamp));
      run();
      return;
    }
    // A tap on a card uses that persona (the strip brings it to the centre as it confirms);
    // anywhere else in the chooser it uses the persona in front.
    const option = (event.target as Element).closest<HTMLElement>('[data-slot]');
    const tapped = option ? Number(option.dataset.slot) : focusedIndex(carousel.current);
    if (tapped !== focusedIndex(carousel.current)) go(tapped);
    choose(tapped);
  };

  const onPointerCancel = () => {
    if (!gesture.current) return;
    gesture.current = null;
    carousel.current = settle(carousel.current);
    run();
  };

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const at = focusedIndex(carousel.current);
    const keys: Record<string, () => void> = {
      ArrowRight: () => go(at + 1),
      ArrowLeft: () => go(at - 1),
      Home: () => go(0),
      End: () => go(entries.length - 1),
      Enter: () => choose(at),
      ' ': () => choose(at),
      Escape: onClose,
    };
    const act = keys[event.key];
    if (!act || event.altKey || event.ctrlKey || event.metaKey) return;
    // Enter and Space on a step button press that button.
    if ((event.key === 'Enter' || event.key === ' ') && (event.target as Element).closest('button')) return;
    event.preventDefault();
    event.stopPropagation();
    if (interactive || event.key === 'Escape') act();
  };

  const centred = entries[highlight];
  return (
    <div
      ref={stage}
      className="persona-chooser"
      data-phase={phase}
      data-committing={chosen !== null ? 'true' : undefined}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerCancel}
      onKeyDown={onKeyDown}
    >
      <div className="persona-chooser__stage">
        <button
          type="button"
          className="persona-chooser__step persona-chooser__step--previous"
          aria-label="Previous persona"
          title="Previous persona"
          disabled={highlight === 0}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => go(focusedIndex(carousel.current) - 1)}
        >
          <ChevronDownIcon />
        </button>
        <div
          ref={listbox}
          className="persona-chooser__viewport"
          role="listbox"
          aria-label={CHOOSE_PERSONA}
          aria-orientation="horizontal"
          aria-activedescendant={centred ? `persona-option-${centred.persona.id}` : undefined}
          aria-describedby={hintId}
          tabIndex={0}
        >
          <ul ref={track} className="persona-chooser__track" role="presentation">
            {entries.map((entry, index) => (
              <li
                key={entry.persona.id}
                id={`persona-option-${entry.persona.id}`}
                role="option"
                aria-selected={entry.persona.id === currentId}
                aria-label={personaOptionLabel(entry)}
                data-slot={index}
                data-highlighted={index === highlight ? 'true' : undefined}
                data-chosen={entry.persona.id === chosen ? 'true' : undefined}
                className="persona-option"
                style={{ '--persona-accent': entry.persona.appearance.accent } as CSSProperties}
              >
                <span className="persona-option__card">
                  <span className="persona-option__figure">
                    <PersonaFigure appearance={entry.persona.appearance} size={60} />
                  </span>
                  <span className="persona-option__name">{entry.persona.name}</span>
                  <span className="persona-option__role">{entry.persona.role}</span>
                  <span className="persona-option__model">{entry.modelName}</span>
                </span>
              </li>
            ))}
          </ul>
        </div>
        <button
          type="button"
          className="persona-chooser__step persona-chooser__step--next"
          aria-label="Next persona"
          title="Next persona"
          disabled={highlight >= entries.length - 1}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => go(focusedIndex(carousel.current) + 1)}
        >
          <ChevronDownIcon />
        </button>
      </div>
      <div className="persona-chooser__footer">
        <span className="persona-chooser__summary">{centred ? centred.persona.summary : ''}</span>
        {/* A persona on this computer's own model says whether that runtime is ready. */}
        {centred?.localModel ? <span className="persona-chooser__detail">{centred.detail}</span> : null}
        <span id={hintId} className="persona-chooser__hint">{TAP_HINT}</span>
      </div>
    </div>
  );
}
