export { InquiryCard } from './inquiry-card.tsx';
export { SettledNotice } from './settled-notice.tsx';
