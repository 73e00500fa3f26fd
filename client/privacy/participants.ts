// The people a patient workspace is about and with. Their names never leave the device in clear,
// the composer mentions them by reference, and the patient among them is who the local user is.
import type { Participant } from '../model/participant.ts';
import type { EvidenceSource } from '../model/workspace.ts';
import { LOCAL_DEVELOPMENT_USER } from '../model/workspace-ids.ts';
import { evidenceOpenedEvent, recordWithoutWaiting, type AuditTrail } from './audit.ts';

export const MENTION_PICKER_LABEL = 'People in this patient workspace';
export const MENTION_ROW_TAG = 'this workspace';
export const UNKNOWN_PARTICIPANT = 'Unknown participant';
export const CONVERSION_ACTION = 'Convert';
/** Leaving the composer closes the picker this much later, so a pointer choice still lands. */
export const PICKER_CLOSE_DELAY_MS = 200;

type ParticipantHolder = { participants?: readonly Participant[] | undefined };

/** The registry of a workspace: its `participants` list, empty when absent. */
export function participantsOf(workspace: ParticipantHolder | null | undefined): readonly Participant[] {
  return Array.isArray(workspace?.participants) ? workspace.participants : [];
}

/** What the de-identification engine needs of each participant, in registry order. */
export function redactionParticipants(
  participants: readonly Participant[],
): { canonicalName: string; safeIdentifier?: string; nickname?: string }[] {
  return participants.map(({ canonicalName, safeIdentifier, nickname }) => ({
    canonicalName,
    ...(safeIdentifier !== undefined ? { safeIdentifier } : {}),
    ...(nickname !== undefined ? { nickname } : {}),
  }));
}

export function displayLabel(participant: Pick<Participant, 'canonicalName' | 'nickname'>): string {
  const nickname = typeof participant.nickname === 'string' ? participant.nickname.trim() : '';
  return nickname !== '' ? nickname : participant.canonicalName;
}

/** Who the local user is: the first patient participant, else the local development user. */
export function localActor(participants: readonly Pick<Participant, 'id' | 'role'>[]): string {
  return participants.find((participant) => participant.role === 'patient')?.id ?? LOCAL_DEVELOPMENT_USER;
}

/** Trim, lower-case in the locale, keep only letters and digits of any script. */
export function normaliseLabel(text: string, locale?: string): string {
  return text.trim().toLocaleLowerCase(locale).replace(/[^\p{L}\p{N}]/gu, '');
}

/** The picker's matches: any of nickname, canonical name or role containing the query, in registry order. */
export function searchParticipants<P extends Participant>(participants: readonly P[], query: string, locale?: string): P[] {
  const wanted = normaliseLabel(query, locale);
  if (wanted === '') return [...participants];
  return participants.filter((participant) =>
    [participant.nickname, participant.canonicalName, participant.role].some(
      (label) => typeof label === 'string' && normaliseLabel(label, locale).includes(wanted),
    ),
  );
}

export function roleWords(role: string): string {
  return role.replace(/-/g, ' ');
}

export interface MentionRow {
  participantId: string;
  /** "@" and the display label. */
  mention: string;
  /** The canonical name, " · " and the role in words. */
  detail: string;
  tag: string;
}

export function mentionRow(participant: Participant): MentionRow {
  return {
    participantId: participant.id,
    mention: `@${displayLabel(participant)}`,
    detail: `${participant.canonicalName} · ${roleWords(participant.role)}`,
    tag: MENTION_ROW_TAG,
  };
}

export interface MentionDisplay {
  text: string;
  hint: string;
  /** Appended to the mention for assistive technology; empty for an unknown participant. */
  accessibleSuffix: string;
}

export function mentionDisplay(participantId: string, participants: readonly Participant[]): MentionDisplay {
  const participant = participants.find((candidate) => candidate.id === participantId);
  if (!participant) return { text: `@${UNKNOWN_PARTICIPANT}`, hint: UNKNOWN_PARTICIPANT, accessibleSuffix: '' };
  return {
    text: `@${displayLabel(participant)}`,
    hint: `${participant.canonicalName} · ${participant.role}`,
    accessibleSuffix: `, ${participant.canonicalName}, ${participant.role}`,
  };
}

// --- the mention picker in the composer -------------------------------------------------------

export interface ConversionSuggestion {
  participant: Participant;
  /** "Use @Mara for Mara Lindqvist?" */
  text: string;
  action: string;
}

export type MentionPickerState =
  | { kind: 'picker'; query: string; matches: Participant[] }
  | { kind: 'suggestion'; suggestion: ConversionSuggestion }
  | { kind: 'closed' };

/** The query after the last "@" before the caret, or null when the picker should close. */
export function mentionQuery(textBeforeCaret: string): string | null {
  const at = textBeforeCaret.lastIndexOf('@');
  if (at < 0) return null;
  const query = textBeforeCaret.slice(at + 1);
  if (/[\n\r]/.test(query) || query.includes('  ')) return null;
  return query;
}

function hasNickname(participant: Participant): boolean {
  return typeof participant.nickname === 'string' && participant.nickname.trim() !== '';
}

/** Offered when the whole text ends with the canonical name of a participant that has a nickname. */
export function conversionSuggestion(
  text: string,
  participants: readonly Participant[],
  locale?: string,
): ConversionSuggestion | null {
  const ending = text.toLocaleLowerCase(locale);
  const participant = participants.find(
    (candidate) =>
      hasNickname(candidate) &&
      candidate.canonicalName !== '' &&
      ending.endsWith(candidate.canonicalName.toLocaleLowerCase(locale)),
  );
  if (!participant) return null;
  return {
    participant,
    text: `Use @${displayLabel(participant)} for ${participant.canonicalName}?`,
    action: CONVERSION_ACTION,
  };
}

/** What the composer shows after a keystroke, given its text and caret. */
export function mentionPickerState(
  text: string,
  caret: number,
  participants: readonly Participant[],
  locale?: string,
): MentionPickerState {
  const query = mentionQuery(text.slice(0, caret));
  if (query !== null) return { kind: 'picker', query, matches: searchParticipants(participants, query, locale) };
  const suggestion = conversionSuggestion(text, participants, locale);
  return suggestion ? { kind: 'suggestion', suggestion } : { kind: 'closed' };
}

/** Arrow keys move the highlight and stop at the ends. */
export function moveHighlight(index: number, count: number, direction: 'up' | 'down'): number {
  if (count <= 0) return 0;
  const next = direction === 'down' ? index + 1 : index - 1;
  return Math.min(count - 1, Math.max(0, next));
}

export interface ComposerEdit {
  text: string;
  caret: number;
}

/** Replaces the "@query" before the caret by "@" + display label and one space. */
export function chooseMention(text: string, caret: number, participant: Participant): ComposerEdit {
  const before = text.slice(0, caret);
  const at = before.lastIndexOf('@');
  if (at < 0) return { text, caret };
  const inserted = `@${displayLabel(participant)} `;
  return { text: text.slice(0, at) + inserted + text.slice(caret), caret: at + inserted.length };
}

/** Replaces the last occurrence of the canonical name, in any letter case, by "@" + display label. */
export function acceptConversion(text: string, participant: Participant, locale?: string): string {
  const name = participant.canonicalName;
  if (name === '') return text;
  const at = lastIndexIgnoringCase(text, name, locale);
  if (at < 0) return text;
  return `${text.slice(0, at)}@${displayLabel(participant)}${text.slice(at + name.length)}`;
}

// Lower-casing can change a string's length (İ becomes i̇), so positions are found by comparing
// equal-length slices of the original rather than indexing into a lower-cased copy.
function lastIndexIgnoringCase(text: string, needle: string, locale?: string): number {
  const wanted = needle.toLocaleLowerCase(locale);
  for (let at = text.length - needle.length; at >= 0; at -= 1) {
    if (text.slice(at, at + needle.length).toLocaleLowerCase(locale) === wanted) return at;
  }
  return -1;
}

// --- evidence -------------------------------------------------------------------------------

export const EVIDENCE_BOX_LABEL_PREFIX = 'Evidence location on page ';

export interface EvidenceBox {
  locatorId: string;
  page: number;
  label: string;
  bbox: { left: number; top: number; width: number; height: number };
}

/** The boxes drawn over an image: one per locator that has one. */
export function evidenceBoxes(source: Pick<EvidenceSource, 'locators'>): EvidenceBox[] {
  const boxes: EvidenceBox[] = [];
  for (const locator of Array.isArray(source.locators) ? source.locators : []) {
    if (!locator.bbox) continue;
    const page = locator.page ?? 1;
    boxes.push({ locatorId: locator.id, page, label: `${EVIDENCE_BOX_LABEL_PREFIX}${page}`, bbox: locator.bbox });
  }
  return boxes;
}

/** The citation numbers of a turn's evidence blocks: their count up to and including each. */
export function citationNumbers(blocks: readonly { id: string; type: string }[]): Map<string, number> {
  const numbers = new Map<string, number>();
  let count = 0;
  for (const block of blocks) {
    if (block.type !== 'evidence') continue;
    count += 1;
    numbers.set(block.id, count);
  }
  return numbers;
}

/** The item of the workspace whose evidence source has this id. */
export function findEvidenceItem<I extends { workspaceId: string; evidenceSource?: EvidenceSource | undefined }>(
  items: readonly I[],
  workspaceId: string,
  sourceId: string,
): I | null {
  return items.find((item) => item.workspaceId === workspaceId && item.evidenceSource?.id === sourceId) ?? null;
}

export interface EvidenceItem {
  id: string;
  workspaceId: string;
  evidenceSource?: EvidenceSource | undefined;
}

/** What the conversation surface lends a citation. */
export interface OpenEvidenceDeps<I extends EvidenceItem> {
  workspaceId: string;
  items: readonly I[];
  /** Opens the item in the focus view, or closes it when it is the one open; may decline. */
  toggleFocus(item: I): void;
  trail: Pick<AuditTrail, 'recordAuditEvent'>;
  now(): number;
  randomUUID(): string;
}

/**
 * Opening a cited source. A source on no item of this workspace does nothing and records nothing;
 * otherwise the opening is recorded even when the focus view declines it.
 */
export function openEvidence<I extends EvidenceItem>(
  deps: OpenEvidenceDeps<I>,
  sourceId: string,
  locatorId?: string | null,
): I | null {
  const item = findEvidenceItem(deps.items, deps.workspaceId, sourceId);
  if (!item) return null;
  deps.toggleFocus(item);
  recordWithoutWaiting(
    deps.trail,
    evidenceOpenedEvent({ workspaceId: deps.workspaceId, now: deps.now(), uuid: deps.randomUUID(), sourceId, locatorId: locatorId ?? null }),
  );
  return item;
}
