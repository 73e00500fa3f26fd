// Where each card of the thread sits: the lane, the card's width by what it holds, its side, the
// gap after it and where the stack starts. Plain numbers in, plain numbers out.

export interface LaneInput {
  /** The window's inner width. */
  windowWidth: number;
  /** The conversation frame's left inset within the window. */
  inset: number;
  compact: boolean;
}

export interface Lane {
  pad: number;
  /** Left edge of the lane, in window coordinates. */
  left: number;
  width: number;
  columns: number;
  gap: number;
  column: number;
}

export function laneGeometry({ windowWidth, inset, compact }: LaneInput): Lane {
  const pad = compact ? 20 : windowWidth > 600 ? 32 : 16;
  const width = Math.max(0, windowWidth - 2 * pad - inset);
  const columns = compact ? 1 : 2;
  const gap = windowWidth <= 600 ? 12 : 20;
  return { pad, left: pad + inset, width, columns, gap, column: (width - (columns - 1) * gap) / columns };
}

export type Side = 'you' | 'assistant';

export function sideOf(item: { authorRole?: string | undefined; assignedTo?: string | null | undefined }): Side {
  if (item.authorRole === 'patient') return 'you';
  if (item.authorRole === undefined && item.assignedTo === 'R') return 'you';
  return 'assistant';
}

export type CardKind =
  | 'tool'
  | 'tombstone'
  | 'media-only'
  | 'image'
  | 'video'
  | 'link'
  | 'widget'
  | 'file'
  | 'assistant-text'
  | 'text';

export interface WidthInput {
  kind: CardKind;
  /** Characters of the card's text. */
  textLength?: number;
  streaming?: boolean;
  wideArtifacts?: boolean;
  /** The media's own message width, for media-only cards. */
  mediaWidth?: number | null;
  /** A text card whose first block is a picture or other media. */
  leadMedia?: boolean;
}

function textFraction(length: number, streaming: boolean): number {
  if (streaming || length > 180) return 1;
  if (length > 96) return 0.82;
  if (length > 42) return 0.68;
  return 0.5;
}

export function cardWidth(lane: Lane, input: WidthInput): number {
  const L = lane.width;
  const c = lane.column;
  switch (input.kind) {
    case 'tool':
      return input.wideArtifacts === false ? Math.min(c, 310) : Math.min(720, L);
    case 'tombstone':
      return Math.min(c, 310);
    case 'media-only':
      return input.mediaWidth != null ? Math.min(input.mediaWidth, c) : Math.min(c, 202);
    case 'image':
    case 'video':
    case 'link':
      return Math.min(L - 96, Math.max(280, Math.round(c * 0.9)));
    case 'widget':
      return Math.min(L - 96, Math.max(280, Math.round(c * 0.96)));
    case 'assistant-text':
      return Math.min(960, L);
    case 'file':
    case 'text': {
      const s = Math.min(Math.max(1, L - 96), Math.max(1, Math.round(c * 1.22)));
      const fraction = textFraction(input.textLength ?? 0, input.streaming === true);
      let width = Math.max(Math.round(s * fraction), Math.min(s, c, 168));
      if (input.leadMedia) width = Math.max(width, Math.min(c, 248));
      return width;
    }
  }
}

export interface HeightInput {
  kind: CardKind;
  width: number;
  /** Tool runs: whether the run exists and awaits no approval. */
  settledRun?: boolean;
  mediaHeight?: number | null;
  widgetHeight?: number;
  intrinsic?: { width: number; height: number } | null;
  /** Text cards: the measured height at the view's typography. */
  textHeight?: number;
  /** Inquiry, fault and answered-inquiry rows below the card. */
  extra?: number;
}

export function cardHeight(input: HeightInput): number {
  const extra = input.extra ?? 0;
  switch (input.kind) {
    case 'tool':
      return (input.settledRun ? 122 : 0) + extra;
    case 'tombstone':
      return 54 + extra;
    case 'media-only':
      return (input.mediaHeight ?? 70) + extra;
    case 'widget':
      return (input.widgetHeight ?? 0) + extra;
    case 'file':
      return 80 + extra;
    case 'video':
    case 'link':
      return Math.round((input.width * 9) / 16) + 70 + extra;
    case 'image':
      return (input.intrinsic && input.intrinsic.width > 0 ? (input.width * input.intrinsic.height) / input.intrinsic.width : 0.72 * input.width) + extra;
    default:
      return (input.textHeight ?? 0) + extra;
  }
}

const CARD_KINDS_ATTACHABLE: readonly CardKind[] = ['image', 'video', 'link', 'widget'];

export interface GapInput {
  kind: CardKind;
  side: Side;
  /** A picture, video, link or widget that belongs to the previous card of the same side. */
  attached: boolean;
  nextSide: Side | null;
  extra?: number;
}

export function gapAfter(input: GapInput): number {
  const extra = input.extra ?? 0;
  if (CARD_KINDS_ATTACHABLE.includes(input.kind)) return (input.attached ? 10 : 22) + extra;
  if (input.nextSide !== null && input.nextSide !== input.side) return 24 + extra;
  return 10 + extra;
}

/** A short thread sits at the bottom, just above the composer; a long one starts under the title. */
export function stackStart(lane: Pick<Lane, 'pad'>, frameHeight: number, bottomReserve: number, totalHeight: number): number {
  return Math.max(lane.pad + 104, frameHeight - bottomReserve - totalHeight);
}

/** The card's left edge: "you" cards hug the lane's right, the assistant's its left. */
export function cardX(lane: Lane, side: Side, width: number, attached: boolean): number {
  const inward = attached ? 14 : 0;
  return side === 'you' ? lane.left + lane.width - width - inward : lane.left + inward;
}

export const CARD_RADIUS = 22;
