// The two-press confirm button: the first press arms it, a second press within the window runs
// the action. It disarms by itself when the window closes, and at once when it loses focus, so an
// armed button is never left waiting for a stray press.
import { useEffect, useRef, useState } from 'react';
import { PillButton, type PillTone } from '../pill-button/index.ts';
import './confirm-button.css';

export const confirmWindowMs = 3000;

export interface ConfirmButtonProps {
  label: string;
  armedLabel: string;
  onConfirm(): void;
  tone?: PillTone;
  disabled?: boolean;
  /** How long a first press stays armed; the shared control's is 3000 ms. */
  armedForMs?: number;
  size?: 'regular' | 'small';
  className?: string;
}

export function ConfirmButton(props: ConfirmButtonProps) {
  const { armedForMs = confirmWindowMs } = props;
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const clear = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => clear, []);

  const disarm = () => {
    clear();
    setArmed(false);
  };

  const press = () => {
    if (!armed) {
      setArmed(true);
      clear();
      timer.current = setTimeout(disarm, armedForMs);
      return;
    }
    disarm();
    props.onConfirm();
  };

  return (
    <PillButton
      tone={props.tone ?? 'danger'}
      size={props.size}
      disabled={props.disabled}
      className={['confirm-button', props.className].filter(Boolean).join(' ')}
      data-armed={armed ? 'true' : undefined}
      onClick={press}
      onBlur={() => armed && disarm()}
    >
      {armed ? props.armedLabel : props.label}
    </PillButton>
  );
}
