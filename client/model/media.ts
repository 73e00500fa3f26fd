// A reference to a picture, file, link or video that a turn or a card shows.

export type MediaType = 'image' | 'file' | 'link' | 'video';
export type MediaOrigin = 'local' | 'library';

export interface MediaRef {
  id: string;
  type: MediaType;
  url: string;
  name: string;
  detail: string;
  origin: MediaOrigin;
  resourceId?: string;
  generation?: number;
  previewUrl?: string;
  intrinsicWidth?: number;
  intrinsicHeight?: number;
  kind?: string;
  format?: string;
  rung?: number;
  facts?: { bytes?: number };
}
