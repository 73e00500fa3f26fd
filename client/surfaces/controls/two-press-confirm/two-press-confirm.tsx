// A button that acts on its second press within the arming window. While armed it carries the
// armed label and title, so assistive technology hears what the next press will do.
import { useEffect, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { createArming } from './arming.ts';
import './two-press-confirm.css';

export const SHARED_CONFIRM_WINDOW_MS = 3000;

const pageTimers = {
  setTimeout: (run: () => void, ms: number) => window.setTimeout(run, ms),
  clearTimeout: (handle: unknown) => window.clearTimeout(handle as number),
};

export interface TwoPressConfirmProps {
  label: string;
  armedLabel: string;
  title?: string;
  armedTitle?: string;
  windowMs?: number;
  onConfirm(): void;
  /** Arming is dropped whenever this changes (for example the conversation shown). */
  resetKey?: unknown;
  className?: string;
  disabled?: boolean;
  children?: ReactNode;
}

export function TwoPressConfirm(props: TwoPressConfirmProps) {
  const arming = useMemo(() => createArming(props.windowMs ?? SHARED_CONFIRM_WINDOW_MS, pageTimers), [props.windowMs]);
  const armed = useSyncExternalStore(arming.subscribe, arming.armed);
  useEffect(() => () => arming.reset(), [arming]);
  useEffect(() => arming.reset(), [arming, props.resetKey]);
  return (
    <button
      type="button"
      className={['two-press-confirm', props.className].filter(Boolean).join(' ')}
      data-armed={armed ? 'true' : undefined}
      aria-label={armed ? props.armedLabel : props.label}
      title={armed ? (props.armedTitle ?? props.armedLabel) : (props.title ?? props.label)}
      disabled={props.disabled}
      onClick={() => {
        if (arming.press()) props.onConfirm();
      }}
    >
      {props.children ?? (armed ? props.armedLabel : props.label)}
    </button>
  );
}
