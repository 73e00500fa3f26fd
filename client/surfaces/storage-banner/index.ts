export { StorageBanner, useSaveStatus, type StorageBannerProps } from './storage-banner.tsx';
