// The label style: eyebrows and small status words, in one place so every surface says them alike.
import type { HTMLAttributes } from 'react';
import './label-text.css';

export function LabelText(props: HTMLAttributes<HTMLSpanElement>) {
  const { className, ...rest } = props;
  return <span {...rest} className={['label-text', className].filter(Boolean).join(' ')} />;
}

/** The class, for elements that are not a span (a heading used as an eyebrow, say). */
export const labelTextClass = 'label-text';
