// How far the clinician got with a question set, kept in memory so that it survives leaving the
// conversation. One model reply may reuse an inquiry id another reply used, so progress is kept
// per turn and inquiry; it is dropped as soon as the set is settled.

export interface InquiryProgress {
  index: number;
  /** Chosen option ids per question id. */
  chosen: Record<string, string[]>;
  /** Free text per question id. */
  freeText: Record<string, string>;
  /** Question ids whose "Something else" field is open. */
  otherOpen: string[];
  skipped: string[];
}

export const emptyProgress: InquiryProgress = Object.freeze({ index: 0, chosen: {}, freeText: {}, otherOpen: [], skipped: [] });

export interface InquiryProgressStore {
  get(turnId: string, inquiryId: string): InquiryProgress;
  set(turnId: string, inquiryId: string, progress: InquiryProgress): void;
  drop(turnId: string, inquiryId: string): void;
  size(): number;
}

const keyOf = (turnId: string, inquiryId: string): string => JSON.stringify([turnId, inquiryId]);

export function createInquiryProgressStore(): InquiryProgressStore {
  const progress = new Map<string, InquiryProgress>();
  return {
    get: (turnId, inquiryId) => progress.get(keyOf(turnId, inquiryId)) ?? emptyProgress,
    set: (turnId, inquiryId, value) => void progress.set(keyOf(turnId, inquiryId), value),
    drop: (turnId, inquiryId) => void progress.delete(keyOf(turnId, inquiryId)),
    size: () => progress.size,
  };
}
