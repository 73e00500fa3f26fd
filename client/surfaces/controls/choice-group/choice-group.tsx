// A small set of exclusive choices shown side by side, as a radio group: arrow keys move the
// choice, and only the chosen option is in the keyboard order.
import { useRef, type KeyboardEvent, type ReactNode } from 'react';
import { optionCardClass } from '../option-card/index.ts';
import { segmentedClass, segmentedItemClass } from '../segmented/index.ts';
import './choice-group.css';

export interface Choice<T extends string> {
  value: T;
  label: ReactNode;
  detail?: ReactNode;
}

export interface ChoiceGroupProps<T extends string> {
  label: string;
  value: T | null;
  choices: readonly Choice<T>[];
  onChange(value: T): void;
  disabled?: boolean;
  /** "segmented" sits in one track; "cards" gives each choice room for a detail line. */
  layout?: 'segmented' | 'cards';
  className?: string;
}

export function ChoiceGroup<T extends string>(props: ChoiceGroupProps<T>) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const chosen = props.choices.findIndex((c) => c.value === props.value);
  const focusIndex = chosen === -1 ? 0 : chosen;
  const cards = props.layout === 'cards';

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const step = event.key === 'ArrowRight' || event.key === 'ArrowDown' ? 1 : event.key === 'ArrowLeft' || event.key === 'ArrowUp' ? -1 : 0;
    if (step === 0 || props.disabled) return;
    event.preventDefault();
    const count = props.choices.length;
    const next = (focusIndex + step + count) % count;
    props.onChange(props.choices[next]!.value);
    refs.current[next]?.focus();
  }

  return (
    <div
      role="radiogroup"
      aria-label={props.label}
      aria-disabled={props.disabled || undefined}
      className={['choice-group', cards ? 'choice-group--cards' : segmentedClass, props.className].filter(Boolean).join(' ')}
      onKeyDown={onKeyDown}
    >
      {props.choices.map((choice, i) => (
        <button
          key={choice.value}
          ref={(el) => void (refs.current[i] = el)}
          type="button"
          role="radio"
          aria-checked={choice.value === props.value}
          tabIndex={i === focusIndex ? 0 : -1}
          disabled={props.disabled}
          className={cards ? optionCardClass : segmentedItemClass}
          onClick={() => props.onChange(choice.value)}
        >
          <span className="choice-group__label">{choice.label}</span>
          {choice.detail !== undefined && <span className="choice-group__detail">{choice.detail}</span>}
        </button>
      ))}
    </div>
  );
}
