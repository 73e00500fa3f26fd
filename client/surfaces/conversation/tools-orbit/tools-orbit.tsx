// The Tools orbit: the conversation's actions on two rings of a disc hung from the Tools pill. It
// turns with the wheel and the arrow keys, closes on Escape and on a press outside it, and gives
// the focus back to where it was when it opened.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import type { ConversationActionId } from '../model/actions.ts';
import { nextFrame, pageTimers, prefersReducedMotion } from '../platform/motion.browser.ts';
import { orbitButtons, orbitGeometry, revealTurn, type OrbitGeometry, type Rect } from './orbit-geometry.ts';
import { COAST_DELAY_MS, coastProgress, createOrbitSpin, keyTurn, wheelDelta } from './orbit-spin.ts';
import { ORBIT_ICONS } from './orbit-icons.tsx';
import './tools-orbit.css';

export interface OrbitAction {
  id: ConversationActionId;
  /** The accessible label, shortcut included. */
  label: string;
  /** The short word drawn under an outer button's icon and shown in the pill on hover. */
  caption: string;
}

export interface ToolsOrbitProps {
  id: string;
  actions: readonly OrbitAction[];
  /** The title row the orbit hangs from; its offset parent is the conversation frame. */
  header: RefObject<HTMLElement | null>;
  /** A press on the pill is the pill's own toggle, not a press outside. */
  pill: RefObject<HTMLElement | null>;
  onChoose(id: ConversationActionId): void;
  onClose(): void;
  onHover(caption: string | null): void;
}

const COAST_MS = 420;
const KEY_TURN_MS = 180;
/** A button this faded is out of reach of the pointer. */
const MIN_PRESSABLE = 0.35;

interface Measured {
  geometry: OrbitGeometry;
  frame: Rect;
  header: Rect;
}

function measure(header: HTMLElement, count: number): Measured | null {
  const frameElement = header.offsetParent as HTMLElement | null;
  if (!frameElement) return null;
  const frameBox = frameElement.getBoundingClientRect();
  const headerBox = header.getBoundingClientRect();
  const frame = { left: 0, top: 0, width: frameBox.width, height: frameBox.height };
  const headerRect = { left: headerBox.left - frameBox.left, top: headerBox.top - frameBox.top, width: headerBox.width, height: headerBox.height };
  return { geometry: orbitGeometry(headerRect, frame, count), frame, header: headerRect };
}

export function ToolsOrbit({ id, actions, header, pill, onChoose, onClose, onHover }: ToolsOrbitProps) {
  const root = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState<Measured | null>(null);
  const spin = useMemo(() => createOrbitSpin(), []);
  const [angle, setAngle] = useState(0);
  const animation = useRef<(() => void) | null>(null);
  const coastTimer = useRef<unknown>(null);
  const latest = useRef({ onClose, onHover });
  latest.current = { onClose, onHover };

  // Measured before the first paint, and again whenever the frame changes size.
  useLayoutEffect(() => {
    const element = header.current;
    if (!element) return;
    const update = () => setMeasured(measure(element, actions.length));
    update();
    const frame = element.offsetParent;
    if (!frame) return;
    const observer = new ResizeObserver(update);
    observer.observe(frame);
    return () => observer.disconnect();
  }, [header, actions.length]);

  // Opening focuses the first action; closing gives the focus back, unless the action chosen has
  // already put it somewhere else.
  useLayoutEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    return () => {
      const active = document.activeElement;
      const focusWasHere = active === null || active === document.body || (root.current?.contains(active) ?? false);
      if (focusWasHere && previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, []);
  const focusedOnOpen = useRef(false);
  useLayoutEffect(() => {
    if (!measured || focusedOnOpen.current) return;
    focusedOnOpen.current = true;
    root.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus({ preventScroll: true });
  }, [measured]);

  const stopAnimation = useCallback(() => {
    animation.current?.();
    animation.current = null;
  }, []);

  /** Turns the orbit by `degrees`, eased over `ms`; at once when the platform asks for less motion. */
  const turnBy = useCallback(
    (degrees: number, ms: number) => {
      stopAnimation();
      if (degrees === 0) return;
      const from = spin.angle();
      if (prefersReducedMotion() || ms <= 0) {
        spin.turn(degrees);
        setAngle(spin.angle());
        return;
      }
      let start: number | null = null;
      const frame = (time: number) => {
        start ??= time;
        const t = (time - start) / ms;
        spin.turn(from + degrees * coastProgress(t) - spin.angle());
        setAngle(spin.angle());
        animation.current = t < 1 ? nextFrame(frame) : null;
      };
      animation.current = nextFrame(frame);
    },
    [spin, stopAnimation],
  );

  // A wheel inside the disc (its buttons included) turns the orbit; the thread underneath does not scroll.
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      stopAnimation();
      spin.wheel(wheelDelta(event), event.deltaMode, event.timeStamp);
      setAngle(spin.angle());
      pageTimers.clearTimeout(coastTimer.current);
      coastTimer.current = pageTimers.setTimeout(() => turnBy(spin.coast(), COAST_MS), COAST_DELAY_MS);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [spin, stopAnimation, turnBy]);

  useEffect(
    () => () => {
      stopAnimation();
      pageTimers.clearTimeout(coastTimer.current);
    },
    [stopAnimation],
  );

  // A press anywhere but the disc, its buttons and the pill closes the orbit.
  useEffect(() => {
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (root.current?.contains(target) || pill.current?.contains(target)) return;
      latest.current.onClose();
    };
    document.addEventListener('pointerdown', onPointer, true);
    return () => document.removeEventListener('pointerdown', onPointer, true);
  }, [pill]);

  // Escape closes the orbit wherever the focus is, before the window's own Escape sees it.
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current.onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  useEffect(() => () => latest.current.onHover(null), []);

  const buttons = measured ? orbitButtons(measured.geometry, angle) : [];
  const items = () => [...(root.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const turn = keyTurn(event.key);
    if (turn !== null) {
      event.preventDefault();
      turnBy(turn, KEY_TURN_MS);
      return;
    }
    const list = items();
    const at = list.indexOf(document.activeElement as HTMLElement);
    const move = (index: number) => list[(index + list.length) % list.length]?.focus({ preventScroll: true });
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        move(at + 1);
        return;
      case 'ArrowUp':
        event.preventDefault();
        move(at - 1);
        return;
      case 'Home':
        event.preventDefault();
        move(0);
        return;
      case 'End':
        event.preventDefault();
        move(list.length - 1);
        return;
    }
  };

  const geometry = measured?.geometry;
  const frame = measured?.frame;
  return (
    <div
      className="tools-orbit-layer"
      style={frame && measured ? { left: -measured.header.left, top: -measured.header.top, width: frame.width, height: frame.height } : { visibility: 'hidden' }}
    >
      <div
        ref={root}
        id={id}
        className="tools-orbit"
        role="menu"
        aria-label="Tools"
        aria-orientation="vertical"
        onKeyDown={onKeyDown}
        onBlur={(event) => {
          // Tab out of the orbit closes it, as a menu does. It closes once the focus has arrived,
          // so the closing sees it elsewhere and leaves it where Tab put it.
          const next = event.relatedTarget;
          if (!(next instanceof Node) || root.current?.contains(next) || pill.current?.contains(next)) return;
          pageTimers.setTimeout(() => {
            const active = document.activeElement;
            if (active && active !== document.body && !root.current?.contains(active)) latest.current.onClose();
          }, 0);
        }}
      >
        {geometry ? (
          <div
            className="tools-orbit__disc"
            // A press between the buttons keeps the focus on the action that has it.
            onMouseDown={(event) => event.preventDefault()}
            style={{
              left: geometry.centre.x - geometry.diameter / 2,
              top: geometry.centre.y - geometry.diameter / 2,
              width: geometry.diameter,
              height: geometry.diameter,
            }}
          />
        ) : null}
        {buttons.map((button) => {
          const action = actions[button.index];
          if (!action) return null;
          const Icon = ORBIT_ICONS[action.id];
          return (
            <button
              key={action.id}
              type="button"
              role="menuitem"
              className="tools-orbit__action"
              data-ring={button.ring}
              aria-label={action.label}
              title={action.label}
              style={{
                left: button.x - button.size / 2,
                top: button.y - button.size / 2,
                width: button.size,
                height: button.size,
                opacity: button.opacity,
                transform: `scale(${button.scale})`,
                pointerEvents: button.opacity < MIN_PRESSABLE ? 'none' : undefined,
                ['--stagger' as string]: `${button.index * 18}ms`,
              }}
              onPointerEnter={() => onHover(action.caption)}
              onPointerLeave={() => onHover(null)}
              onFocus={() => {
                // A button reached by keyboard near a fading end turns fully into view.
                if (geometry) turnBy(revealTurn(geometry, spin.angle(), button.index), KEY_TURN_MS);
              }}
              onClick={() => onChoose(action.id)}
            >
              <span className="tools-orbit__face">
                <Icon />
                {button.ring === 'outer' ? <span className="tools-orbit__caption">{action.caption}</span> : null}
              </span>
            </button>
          );
        })}
      </div>
    </div>
  );
}
