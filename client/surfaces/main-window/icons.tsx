// The main window's line icons, drawn on a 20-unit grid in the current text colour.
import type { ReactNode } from 'react';

function Icon({ children, size = 20 }: { children: ReactNode; size?: number }) {
  return (
    <svg className="mw-icon" width={size} height={size} viewBox="0 0 20 20" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" focusable="false">
      {children}
    </svg>
  );
}

export const ChevronDown = () => (
  <Icon size={14}>
    <path d="M5 8l5 5 5-5" />
  </Icon>
);

export const Plus = () => (
  <Icon>
    <path d="M10 4.5v11M4.5 10h11" />
  </Icon>
);

export const Browse = () => (
  <Icon>
    <rect x="4" y="3" width="12" height="6" rx="2" />
    <rect x="4" y="11" width="12" height="6" rx="2" />
  </Icon>
);

export const Back = () => (
  <Icon>
    <path d="M11.5 5L6.5 10l5 5" />
  </Icon>
);

export const Gear = () => (
  <Icon>
    <circle cx="10" cy="10" r="2.6" />
    <path d="M10 2.8v2M10 15.2v2M2.8 10h2M15.2 10h2M4.9 4.9l1.4 1.4M13.7 13.7l1.4 1.4M4.9 15.1l1.4-1.4M13.7 6.3l1.4-1.4" />
  </Icon>
);

export const Close = () => (
  <Icon>
    <path d="M5.5 5.5l9 9M14.5 5.5l-9 9" />
  </Icon>
);

export const Trash = () => (
  <Icon size={16}>
    <path d="M4.5 6h11M8 6V4.5h4V6M6 6l.7 9.5h6.6L14 6" />
  </Icon>
);

export const Template = () => (
  <Icon size={16}>
    <rect x="3.5" y="3.5" width="13" height="13" rx="3" />
    <path d="M7 7.5h.01M7 10h.01M7 12.5h.01M9.5 7.5h3.5M9.5 10h3.5M9.5 12.5h3.5" />
  </Icon>
);

export const Single = () => (
  <Icon>
    <rect x="3.5" y="4" width="13" height="12" rx="2.5" />
  </Icon>
);

export const Download = () => (
  <Icon size={16}>
    <path d="M10 4v8M6.5 8.5L10 12l3.5-3.5M5 15.5h10" />
  </Icon>
);
