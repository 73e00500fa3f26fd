export { SendReview, type SendReviewProps } from './send-review.tsx';
