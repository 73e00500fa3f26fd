// Id forms and record times. Times are milliseconds since the epoch, passed in so that callers
// (and tests) own the clock.

export function base36Time(now: number): string {
  return Math.floor(now).toString(36);
}

export function decimalTime(now: number): string {
  return String(Math.floor(now));
}

/**
 * User turn ids carry a counter that lives as long as the page, so two turns in the same
 * millisecond still differ. One source per client; tests make their own.
 */
export interface UserTurnIdSource {
  next(now: number): string;
}

export function createUserTurnIdSource(start = 0): UserTurnIdSource {
  let counter = start;
  return {
    next(now) {
      const id = `turn-local-${base36Time(now)}-${counter}`;
      counter += 1;
      return id;
    },
  };
}

export const assistantTurnId = (now: number): string => `turn-assistant-${base36Time(now)}`;
export const firstTextBlockId = (turnId: string): string => `${turnId}-text-0`;
export const inquiryAnswerTurnId = (now: number): string => `turn-inquiry-answer-${base36Time(now)}`;
export const inquiryAnswerBlockId = (turnId: string): string => `${turnId}-answer-0`;

/** `random` returns numbers in [0, 1), like Math.random. */
export function localAssistantTurnId(now: number, random: () => number): string {
  let suffix = '';
  for (let i = 0; i < 4; i += 1) suffix += Math.min(35, Math.floor(random() * 36)).toString(36);
  return `turn-${base36Time(now)}-${suffix}`;
}

/** The id form above and no other: a user, reply or answer turn never reads as one. */
export const isLocalAssistantTurnId = (id: string): boolean => /^turn-(?!local-|assistant-|inquiry-)[0-9a-z]+-[0-9a-z]{4}$/.test(id);

export const segmentBlockId = (turnId: string, index: number): string => `${turnId}-seg-${index}`;
export const inquiryBlockId = (turnId: string, ordinal: number): string => `${turnId}-inq-${ordinal}`;
export const composerMediaBlockId = (turnId: string, attachmentId: string): string =>
  `${turnId}-media-${attachmentId}`;
export const itemTextBlockId = (itemId: string): string => `${itemId}-text-0`;
export const deletionId = (turnId: string, now: number): string => `deletion-${turnId}-${decimalTime(now)}`;
export const supersessionId = (turnId: string, now: number): string =>
  `superseded-${turnId}-${decimalTime(now)}`;
export const tombstoneBlockId = (deletionOrSupersessionId: string): string => `tombstone-${deletionOrSupersessionId}`;
export const projectedMediaId = (itemId: string, blockId: string): string => `${itemId}::media::${blockId}`;
export const projectedToolId = (itemId: string, toolRunId: string): string => `${itemId}::tool::${toolRunId}`;
export const legacyAttachmentBlockId = (itemId: string, attachmentId: string): string =>
  `${itemId}-legacy-${attachmentId}`;
export const chatRequestId = (now: number): string => `req-${base36Time(now)}`;

export function isoTime(now: number): string {
  return new Date(now).toISOString();
}
