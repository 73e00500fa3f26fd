// How large a picture, file, link or video is drawn, by where it is drawn. The thread, the draft
// and the library tiles all size media through here, so one object looks alike everywhere.
import type { MediaRef } from '../../model/media.ts';
import { ATTACHMENT_FORMATS, isAttachmentFormat } from './formats.ts';

export type MediaSizeProfile = 'library' | 'draft' | 'fallback' | 'stage' | 'message' | 'attachment';

interface ProfileBox {
  maxWidth: number;
  maxHeight: number;
  area: number | null;
}

const PROFILES: Readonly<Record<MediaSizeProfile, ProfileBox>> = {
  library: { maxWidth: 202, maxHeight: 144, area: null },
  draft: { maxWidth: 202, maxHeight: 144, area: null },
  fallback: { maxWidth: 202, maxHeight: 144, area: null },
  stage: { maxWidth: 420, maxHeight: 360, area: null },
  message: { maxWidth: 520, maxHeight: 560, area: 144000 },
  attachment: { maxWidth: 236, maxHeight: 260, area: 40000 },
};

/** Room under a message's picture for its caption. */
const CAPTION_HEIGHT = 34;
const STACK_GAP = 6;

export interface MediaSizeLimits {
  maxWidth?: number;
  maxHeight?: number;
}

export interface MediaSize {
  width: number;
  height: number;
}

type SizedMedia = Pick<MediaRef, 'type'> & Partial<Pick<MediaRef, 'intrinsicWidth' | 'intrinsicHeight' | 'format' | 'rung'>>;

const positive = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

function formatOf(media: SizedMedia) {
  return isAttachmentFormat(media.format) ? ATTACHMENT_FORMATS[media.format] : ATTACHMENT_FORMATS.unknown;
}

function aspectOf(media: SizedMedia): number {
  if (positive(media.intrinsicWidth) && positive(media.intrinsicHeight)) return media.intrinsicWidth / media.intrinsicHeight;
  switch (media.type) {
    case 'link':
      return 1.91;
    case 'video':
      return 16 / 9;
    case 'file':
      return (media.rung ?? 1) <= 1 ? 1.9 : formatOf(media).contentAspect;
    default:
      return 3 / 2;
  }
}

/** How much of the profile's area a file fills: a bare label, a cover page, or its content. */
function density(media: SizedMedia): number {
  const rung = media.rung ?? 1;
  const format = isAttachmentFormat(media.format) ? media.format : 'unknown';
  if (rung >= 2 && ATTACHMENT_FORMATS[format].textual) return 0.78;
  if (rung >= 2 || format === 'pdf' || format === 'sheet' || format === 'doc') return 0.55;
  return 0.42;
}

export function mediaSize(media: SizedMedia, profile: MediaSizeProfile, limits: MediaSizeLimits = {}): MediaSize {
  const box = PROFILES[profile];
  const aspect = aspectOf(media);
  const maxWidth = positive(limits.maxWidth) ? Math.min(box.maxWidth, limits.maxWidth) : box.maxWidth;
  const maxHeight = positive(limits.maxHeight) ? Math.min(box.maxHeight, limits.maxHeight) : box.maxHeight;
  const area = box.area === null ? null : media.type === 'file' ? box.area * density(media) : box.area;
  let width = area === null ? maxWidth : Math.min(Math.sqrt(area * aspect), maxWidth);
  let height = width / aspect;
  if (height > maxHeight) {
    height = maxHeight;
    width = height * aspect;
  }
  const caption = profile === 'message' && media.type !== 'file' ? CAPTION_HEIGHT : 0;
  return { width: Math.max(1, Math.round(width)), height: Math.max(1, Math.round(height)) + caption };
}

/** A message's attachments drawn one above the other. */
export function attachmentStackHeight(media: readonly SizedMedia[], maxWidth?: number): number {
  const limit = positive(maxWidth) ? Math.min(PROFILES.attachment.maxWidth, maxWidth) : PROFILES.attachment.maxWidth;
  const heights = media.map((entry) => mediaSize(entry, 'attachment', { maxWidth: limit }).height);
  return heights.reduce((sum, height) => sum + height, 0) + Math.max(0, heights.length - 1) * STACK_GAP;
}
