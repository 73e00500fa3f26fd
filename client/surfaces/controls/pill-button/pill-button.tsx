// The shared pill: a rounded button with an optional icon before its text. Disabled pills keep
// their title, which says why they are unavailable.
import type { ButtonHTMLAttributes, ReactNode } from 'react';
import './pill-button.css';

export interface PillButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  icon?: ReactNode;
  tone?: 'plain' | 'accent' | 'quiet' | 'danger';
  size?: 'regular' | 'small';
}

export function PillButton({ icon, tone = 'plain', size = 'regular', className, children, type, ...rest }: PillButtonProps) {
  return (
    <button
      type={type ?? 'button'}
      className={['pill-button', className].filter(Boolean).join(' ')}
      data-tone={tone}
      data-size={size}
      {...rest}
    >
      {icon ? <span className="pill-button__icon" aria-hidden="true">{icon}</span> : null}
      {children !== undefined && children !== null ? <span className="pill-button__text">{children}</span> : null}
    </button>
  );
}
