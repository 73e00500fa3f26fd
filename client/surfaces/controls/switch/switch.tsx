// An on/off switch with its visible caption; the accessible name may say more than the caption.
import './switch.css';

export interface SwitchProps {
  checked: boolean;
  onChange(checked: boolean): void;
  caption: string;
  /** The accessible name, when it differs from the caption. */
  label?: string;
  disabled?: boolean;
  className?: string;
}

export function Switch(props: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={props.checked}
      aria-label={props.label}
      disabled={props.disabled}
      className={['switch', props.className].filter(Boolean).join(' ')}
      onClick={() => props.onChange(!props.checked)}
    >
      <span className="switch__track" aria-hidden="true">
        <span className="switch__thumb" />
      </span>
      <span className="switch__caption">{props.caption}</span>
    </button>
  );
}
