// Text entry: a one-line field (framed, or inline where it stands for a title) and a multi-line
// area. The label is the accessible name; limits are enforced by the field itself.
import type { ChangeEvent } from 'react';
import './text-field.css';

interface CommonProps {
  label: string;
  value: string;
  onChange(value: string): void;
  maxLength?: number;
  placeholder?: string;
  className?: string;
  disabled?: boolean;
}

export interface TextFieldProps extends CommonProps {
  variant?: 'boxed' | 'inline';
}

export function TextField(props: TextFieldProps) {
  return (
    <input
      type="text"
      className={['text-field', props.className].filter(Boolean).join(' ')}
      data-variant={props.variant ?? 'boxed'}
      aria-label={props.label}
      value={props.value}
      maxLength={props.maxLength}
      placeholder={props.placeholder}
      disabled={props.disabled}
      spellCheck
      onChange={(event: ChangeEvent<HTMLInputElement>) => props.onChange(event.target.value)}
    />
  );
}

export interface TextAreaProps extends CommonProps {
  rows: number;
  /** The id of an element that says more about the field. */
  describedBy?: string;
}

export function TextArea(props: TextAreaProps) {
  return (
    <textarea
      className={['text-field', props.className].filter(Boolean).join(' ')}
      aria-label={props.label}
      aria-describedby={props.describedBy}
      rows={props.rows}
      value={props.value}
      maxLength={props.maxLength}
      placeholder={props.placeholder}
      disabled={props.disabled}
      onChange={(event: ChangeEvent<HTMLTextAreaElement>) => props.onChange(event.target.value)}
    />
  );
}
