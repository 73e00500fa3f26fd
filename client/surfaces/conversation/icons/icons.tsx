// The conversation's line icons, drawn on a 20-unit grid with the current colour.
import type { ReactNode } from 'react';

export function Icon({ children, size = 18 }: { children: ReactNode; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 20 20" fill="none" stroke="currentColor" strokeWidth={1.6} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" focusable="false">
      {children}
    </svg>
  );
}

export const SendIcon = () => (
  <Icon>
    <path d="M10 15.5V4.5M5 9.5l5-5 5 5" />
  </Icon>
);
export const StopIcon = () => (
  <Icon>
    <rect x="6" y="6" width="8" height="8" rx="1.6" fill="currentColor" stroke="none" />
  </Icon>
);
export const SearchIcon = () => (
  <Icon>
    <circle cx="8.8" cy="8.8" r="5" />
    <path d="M12.6 12.6l3.9 3.9" />
  </Icon>
);
export const AttachIcon = () => (
  <Icon>
    <path d="M15.5 9.6l-5.7 5.7a3.6 3.6 0 01-5.1-5.1l6-6a2.4 2.4 0 013.4 3.4l-5.9 5.9a1.2 1.2 0 01-1.7-1.7l5.3-5.3" />
  </Icon>
);
export const CloseIcon = () => (
  <Icon>
    <path d="M5.5 5.5l9 9M14.5 5.5l-9 9" />
  </Icon>
);
export const ChevronUpIcon = () => (
  <Icon>
    <path d="M5.5 12l4.5-4.5 4.5 4.5" />
  </Icon>
);
export const ChevronDownIcon = () => (
  <Icon>
    <path d="M5.5 8l4.5 4.5 4.5-4.5" />
  </Icon>
);
export const CopyIcon = () => (
  <Icon size={16}>
    <rect x="7" y="7" width="9" height="9" rx="2" />
    <path d="M13 7V5.5A1.5 1.5 0 0011.5 4h-6A1.5 1.5 0 004 5.5v6A1.5 1.5 0 005.5 13H7" />
  </Icon>
);
export const CheckIcon = () => (
  <Icon size={16}>
    <path d="M4.5 10.5l3.5 3.5 7.5-8" />
  </Icon>
);
export const BookmarkIcon = () => (
  <Icon size={16}>
    <path d="M6 3.8h8a.8.8 0 01.8.8v11.6l-4.8-3.3-4.8 3.3V4.6a.8.8 0 01.8-.8z" />
  </Icon>
);
export const EditIcon = () => (
  <Icon size={16}>
    <path d="M12.8 4.2l3 3L7.5 15.5H4.5v-3z" />
  </Icon>
);
export const RegenerateIcon = () => (
  <Icon size={16}>
    <path d="M15.5 10a5.5 5.5 0 11-1.7-4" />
    <path d="M15.5 3.8v3.4h-3.4" />
  </Icon>
);
export const TrashIcon = () => (
  <Icon size={16}>
    <path d="M4.5 6h11M8 6V4.5h4V6M6 6l.7 9.5h6.6L14 6" />
  </Icon>
);
export const ExpandIcon = () => (
  <Icon size={16}>
    <path d="M11.5 4.5h4v4M8.5 15.5h-4v-4M15.5 4.5l-4.5 4.5M4.5 15.5L9 11" />
  </Icon>
);
export const ToolsIcon = () => (
  <Icon size={16}>
    <circle cx="5" cy="10" r="1.3" fill="currentColor" stroke="none" />
    <circle cx="10" cy="10" r="1.3" fill="currentColor" stroke="none" />
    <circle cx="15" cy="10" r="1.3" fill="currentColor" stroke="none" />
  </Icon>
);
export const InfoIcon = () => (
  <Icon size={16}>
    <circle cx="10" cy="10" r="6.5" />
    <path d="M10 9v4.5M10 6.6v.2" />
  </Icon>
);
export const PhotoIcon = () => (
  <Icon>
    <rect x="3" y="4.5" width="14" height="11" rx="2.4" />
    <circle cx="7.6" cy="8.6" r="1.4" />
    <path d="M3.6 14l4.1-3.6 2.8 2.4 2.2-1.9 3.7 3.2" />
  </Icon>
);
export const ThreadMediaIcon = () => (
  <Icon>
    <rect x="3" y="6.5" width="10.5" height="9.5" rx="2.2" />
    <path d="M6.5 4h8.3a2.2 2.2 0 012.2 2.2v7.3" />
    <path d="M5.4 13.6l2.4-2.3 1.8 1.6 1.6-1.4 1.8 1.7" />
  </Icon>
);
export const FileIcon = () => (
  <Icon>
    <path d="M5.5 3.5h6l3 3v10h-9z" />
    <path d="M11.5 3.5v3h3" />
  </Icon>
);
export const ArrowDownIcon = () => (
  <Icon size={15}>
    <path d="M10 4.5v11M5.5 11l4.5 4.5 4.5-4.5" />
  </Icon>
);
export const PeopleIcon = () => (
  <Icon>
    <circle cx="7.6" cy="7" r="2.6" />
    <path d="M2.8 15.6c.6-2.6 2.5-4 4.8-4s4.2 1.4 4.8 4" />
    <path d="M13 4.6a2.4 2.4 0 010 4.6M14.6 11.8c1.3.5 2.2 1.8 2.6 3.6" />
  </Icon>
);
export const ReviewIcon = () => (
  <Icon>
    <path d="M2.5 10s2.8-5 7.5-5 7.5 5 7.5 5-2.8 5-7.5 5-7.5-5-7.5-5z" />
    <circle cx="10" cy="10" r="2.2" />
  </Icon>
);
