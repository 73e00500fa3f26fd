// What the evidence comparison says about the sources behind the selected thread items: which
// sources are compared (each once, in thread order, at most four, whatever their extraction
// state, so that one still being extracted shows as a disagreement rather than vanishing),
// whether their extractions agree, how many kinds of media they span and how many cannot point
// at a place in themselves.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { EvidenceSource } from '../../../model/workspace.ts';

export const MAX_COMPARED = 4;
export const EVIDENCE_COMPARISON = 'Evidence comparison';
export const RETURN_TO_THREAD = 'Return to thread';

/** The item behind a display object: every part of one turn is selected together. */
export const selectionKey = (object: Pick<ConversationObject, 'conversationProjection'>): string => object.conversationProjection.parentTurnId;

/** A part that can stand for its item's source: its spoken text or its media, not a tombstone or a tool run. */
export function carriesSource(object: ConversationObject): boolean {
  const kind = object.conversationProjection.kind;
  return (kind === 'spoken' || kind === 'media' || kind === 'empty') && typeof object.evidenceSource?.id === 'string';
}

// Stored sources are checked only for their id; the rest is read as it comes.
const isReady = (source: EvidenceSource): boolean => source.lifecycle === 'ready';
const mediaTypeOf = (source: EvidenceSource): string => (typeof source.mediaType === 'string' ? source.mediaType.trim().toLowerCase() : '');
const hasLocators = (source: EvidenceSource): boolean => Array.isArray(source.locators) && source.locators.length > 0;

export interface Selection {
  /** The sources of the selected items, each once, in thread order, at most four. */
  compared: EvidenceSource[];
  /** How many selected items' sources are ready: two or more can be compared. */
  ready: number;
}

export function selectedSources(objects: readonly ConversationObject[], selected: ReadonlySet<string>): Selection {
  const seen = new Set<string>();
  const all: EvidenceSource[] = [];
  for (const object of objects) {
    if (!carriesSource(object) || !selected.has(selectionKey(object))) continue;
    const source = object.evidenceSource as EvidenceSource;
    if (seen.has(source.id)) continue;
    seen.add(source.id);
    all.push(source);
  }
  return { compared: all.slice(0, MAX_COMPARED), ready: all.filter(isReady).length };
}

export interface ComparisonDigest {
  count: number;
  allReady: boolean;
  mediaTypes: number;
  withoutLocators: number;
}

export function comparisonDigest(sources: readonly EvidenceSource[]): ComparisonDigest {
  return {
    count: sources.length,
    allReady: sources.every(isReady),
    mediaTypes: new Set(sources.map(mediaTypeOf)).size,
    withoutLocators: sources.filter((source) => !hasLocators(source)).length,
  };
}

export const canCompare = (selection: Selection): boolean => selection.ready >= 2;

export const compareLabel = (count: number): string => `Compare ${count} sources`;
export const comparingText = (count: number): string => `Comparing ${count} immutable sources`;
export const agreementText = (allReady: boolean): string => (allReady ? 'all extractions ready' : 'extraction states differ');

export const differencesText = (digest: ComparisonDigest): string =>
  `· Differences: ${digest.mediaTypes} media type(s) · Missing: ${digest.withoutLocators} without locators`;
