// The pill button in its three tones. A disabled one shows the faint ink and answers no hover.
import { forwardRef, type ButtonHTMLAttributes } from 'react';
import './pill-button.css';

export type PillTone = 'default' | 'accent' | 'danger';

export interface PillButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  tone?: PillTone;
  size?: 'regular' | 'small';
}

export const PillButton = forwardRef<HTMLButtonElement, PillButtonProps>(function PillButton(props, ref) {
  const { tone = 'default', size = 'regular', className, type = 'button', ...rest } = props;
  return (
    <button
      {...rest}
      ref={ref}
      type={type}
      className={['pill-button', className].filter(Boolean).join(' ')}
      data-tone={tone}
      data-size={size === 'small' ? 'small' : undefined}
    />
  );
});
