export { InquiryCard, ANSWERING_UNAVAILABLE } from './inquiry-card.tsx';
export { SettledNotice } from './settled-notice.tsx';
