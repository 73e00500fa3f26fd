export { MediaReel, REEL_CLOSE, REEL_NAVIGATION, REEL_NEXT, REEL_PREVIOUS, type MediaReelProps } from './media-reel.tsx';
export { MediaCardControls, openReelLabel } from './media-card-controls.tsx';
export { useMediaReel, laneMedia, type MediaReelBinding } from './use-media-reel.tsx';
