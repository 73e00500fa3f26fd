// Composer drafts: one per workspace. Every stored form that ever existed (a bare text, a record
// with a single legacy attachment, a record with an alias model id) reads back as a full draft.
import { defaultModelId, normaliseModelId } from '../connections/catalogue.ts';
import type { ComposerDraft, ComposerDraftInput, DraftAttachment } from './snapshot.ts';
import { isRecord, readMediaRef } from './validate.ts';

export function occurrenceId(workspaceId: string, generation: number): string {
  return `occ-${workspaceId}-${generation}`;
}

export function defaultDraft(workspaceId: string): ComposerDraft {
  return {
    text: '',
    modelId: defaultModelId,
    attachments: [],
    composerOccurrenceId: occurrenceId(workspaceId, 1),
    composerGeneration: 1,
  };
}

/** Only the six fields a composer attachment has; anything beyond them is not a draft's business. */
function readAttachment(value: unknown): DraftAttachment | null {
  const media = readMediaRef(value);
  if (!media) return null;
  const { id, type, url, name, detail, origin } = media;
  return { id, type, url, name, detail, origin };
}

function readAttachments(record: Record<string, unknown>): DraftAttachment[] {
  if (Array.isArray(record.attachments)) {
    const out: DraftAttachment[] = [];
    for (const entry of record.attachments) {
      const attachment = readAttachment(entry);
      if (attachment) out.push(attachment);
    }
    return out;
  }
  const legacy = readAttachment(record.attachment);
  return legacy ? [legacy] : [];
}

export function normaliseDraft(workspaceId: string, stored: unknown): ComposerDraft {
  if (typeof stored === 'string') return { ...defaultDraft(workspaceId), text: stored };
  if (!isRecord(stored)) return defaultDraft(workspaceId);
  const generation =
    typeof stored.composerGeneration === 'number' && Number.isFinite(stored.composerGeneration)
      ? stored.composerGeneration
      : 1;
  const occurrence =
    typeof stored.composerOccurrenceId === 'string' && stored.composerOccurrenceId !== ''
      ? stored.composerOccurrenceId
      : occurrenceId(workspaceId, generation);
  return {
    text: typeof stored.text === 'string' ? stored.text : '',
    modelId: normaliseModelId(stored.modelId),
    attachments: readAttachments(stored),
    composerOccurrenceId: occurrence,
    composerGeneration: generation,
  };
}

export type OccurrenceFallback = 'from-generation' | 'from-previous';

/**
 * The draft a save writes. A draft without a generation opens a new occurrence after the previous
 * one. The persistent adapter names a missing occurrence after the generation in force; the memory
 * adapter always after the previous generation + 1 ('from-previous').
 */
export function nextDraft(
  workspaceId: string,
  draft: ComposerDraftInput,
  previous: ComposerDraft | null,
  fallback: OccurrenceFallback,
): ComposerDraft {
  const following = (previous?.composerGeneration ?? 0) + 1;
  const generation = typeof draft.composerGeneration === 'number' ? draft.composerGeneration : following;
  const occurrence =
    typeof draft.composerOccurrenceId === 'string' && draft.composerOccurrenceId !== ''
      ? draft.composerOccurrenceId
      : occurrenceId(workspaceId, fallback === 'from-previous' ? following : generation);
  return normaliseDraft(workspaceId, { ...draft, composerGeneration: generation, composerOccurrenceId: occurrence });
}
