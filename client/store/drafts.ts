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

const isPositiveWhole = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value > 0;
const isSize = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;
const isText = (value: unknown): value is string => typeof value === 'string';

/**
 * The six required fields of a composer attachment, and of the optional ones those that are sound:
 * a picture read on this device keeps its size and a document its format, so the draft that comes
 * back after a reload draws and sends them as before. Anything else on the record is left behind.
 */
function readAttachment(value: unknown): DraftAttachment | null {
  const media = readMediaRef(value);
  if (!media) return null;
  const { id, type, url, name, detail, origin } = media;
  const out: DraftAttachment = { id, type, url, name, detail, origin };
  if (isText(media.resourceId)) out.resourceId = media.resourceId;
  if (typeof media.generation === 'number' && Number.isInteger(media.generation) && media.generation >= 0) out.generation = media.generation;
  if (isText(media.previewUrl)) out.previewUrl = media.previewUrl;
  if (isSize(media.intrinsicWidth) && isSize(media.intrinsicHeight)) {
    out.intrinsicWidth = media.intrinsicWidth;
    out.intrinsicHeight = media.intrinsicHeight;
  }
  if (isText(media.kind)) out.kind = media.kind;
  if (isText(media.format)) out.format = media.format;
  if (isPositiveWhole(media.rung)) out.rung = media.rung;
  if (isRecord(media.facts) && typeof media.facts.bytes === 'number' && Number.isFinite(media.facts.bytes) && media.facts.bytes >= 0) {
    out.facts = { bytes: media.facts.bytes };
  }
  return out;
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
