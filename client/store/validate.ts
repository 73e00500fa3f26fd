// Records read back from the database are whatever an older build, another window or a damaged
// profile left there. Each is checked field by field: a field of the wrong type falls back to its
// default or is left out, an entry that cannot be repaired is dropped, and nothing here throws.
import type { Block } from '../model/turn.ts';
import type { MediaRef } from '../model/media.ts';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import type { AuditEvent } from '../model/audit.ts';
import type { Participant } from '../model/participant.ts';
import type { Generation, Turn } from '../model/turn.ts';
import { DEFAULT_GROUPING_MODE, type StoredLibraryEntry, type StoredSkill, type WorkspaceSnapshot } from './snapshot.ts';

type Json = Record<string, unknown>;

export function isRecord(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isNonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';
const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function oneOf<T extends string>(allowed: readonly T[]) {
  return (value: unknown): value is T => typeof value === 'string' && (allowed as readonly string[]).includes(value);
}

const ITEM_TYPES = ['text', 'image', 'video', 'link', 'file', 'widget'] as const;
const MEDIA_TYPES = ['image', 'file', 'link', 'video'] as const;
const MEDIA_ORIGINS = ['local', 'library'] as const;
const LIFECYCLES = ['queued', 'sending', 'stored', 'failed', 'cancelled', 'draft'] as const;
const AUTHOR_ROLES = ['patient', 'assistant', 'system'] as const;
const GENERATION_STATUSES = ['pending', 'streaming', 'complete', 'failed', 'refused', 'stopped'] as const;
const WORKSPACE_KINDS = ['board', 'conversation'] as const;
const PARTICIPANT_ROLES = ['patient', 'clinician', 'care-team'] as const;
const GROUPING_MODES = ['status', 'type', 'date', 'feeling'] as const;
const VIEWER_MODES = ['pemby', 'dr'] as const;

const isLifecycle = oneOf(LIFECYCLES);
const isAuthorRole = oneOf(AUTHOR_ROLES);
const isGroupingMode = oneOf(GROUPING_MODES);

const EPOCH = new Date(0).toISOString();
const FALLBACK_COLOR = '#64748b';

/** An optional field that is absent, or present and accepted by `check`. */
function optionalOk(value: Json, key: string, check: (value: unknown) => boolean): boolean {
  return !(key in value) || check(value[key]);
}

/** Keeps `key` only when `check` accepts it; otherwise the field is left out. */
function keepIf(target: Json, source: Json, key: string, check: (value: unknown) => boolean): void {
  if (key in source && check(source[key])) target[key] = source[key];
  else delete target[key];
}

/** Entries that validate, in order; anything that is not a list gives an empty list. */
function listOf<T>(value: unknown, read: (entry: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const out: T[] = [];
  for (const entry of value) {
    const valid = read(entry);
    if (valid !== null) out.push(valid);
  }
  return out;
}

// --- media, blocks, generations ----------------------------------------------------------------

/** The six required fields of a media reference, with their vocabularies; the rest is kept. */
export function readMediaRef(value: unknown): MediaRef | null {
  if (!isRecord(value)) return null;
  const { id, type, url, name, detail, origin } = value;
  if (!isText(id) || !oneOf(MEDIA_TYPES)(type) || !isText(url) || !isText(name) || !isText(detail)) return null;
  if (!oneOf(MEDIA_ORIGINS)(origin)) return null;
  return value as unknown as MediaRef;
}

const isSoundMedia = (value: unknown): boolean => readMediaRef(value) !== null;

/**
 * The single attachment of an older item. Such items were written before ids, details and origins
 * were required, so those fall back (empty id and detail are filled when the item becomes a turn).
 */
export function readLegacyAttachment(value: unknown): MediaRef | null {
  if (isSoundMedia(value)) return value as MediaRef;
  if (!isRecord(value) || !isText(value.url)) return null;
  return {
    ...value,
    id: isText(value.id) ? value.id : '',
    type: oneOf(MEDIA_TYPES)(value.type) ? value.type : 'file',
    url: value.url,
    name: isText(value.name) ? value.name : '',
    detail: isText(value.detail) ? value.detail : '',
    origin: oneOf(MEDIA_ORIGINS)(value.origin) ? value.origin : 'local',
  } as MediaRef;
}

function isSoundGeneration(value: unknown): boolean {
  return (
    isRecord(value) &&
    oneOf(GENERATION_STATUSES)(value.status) &&
    isText(value.startedAt) &&
    optionalOk(value, 'reason', isText) &&
    optionalOk(value, 'completedAt', isText)
  );
}

export function readGeneration(value: unknown): Generation | null {
  if (isSoundGeneration(value)) return value as unknown as Generation;
  if (!isRecord(value) || !oneOf(GENERATION_STATUSES)(value.status)) return null;
  const out: Json = { ...value, status: value.status, startedAt: isText(value.startedAt) ? value.startedAt : EPOCH };
  keepIf(out, value, 'reason', isText);
  keepIf(out, value, 'completedAt', isText);
  return out as unknown as Generation;
}

// A message moved into recovery becomes a tombstone that holds the message's blocks, and a
// tombstone can itself be moved into recovery: a stored chain of them can be deeper than any call
// stack (and a damaged or hostile record can even hold itself). Blocks are therefore walked with
// lists of their own, never by recursion.

/** The block's own fields need no repair; the blocks inside a tombstone are not looked at here. */
function isSoundBlockItself(value: unknown): value is Json {
  if (!isRecord(value) || !isText(value.id)) return false;
  switch (value.type) {
    case 'text':
      return isText(value.text);
    case 'mention':
      return isText(value.participantId);
    case 'media':
      return isSoundMedia(value.media);
    case 'evidence':
      return isText(value.evidenceSourceId) && optionalOk(value, 'locatorId', isText);
    case 'inquiry':
      return isRecord(value.inquiry) && isText(value.inquiry.id);
    case 'inquiry-answer':
      return isRecord(value.answer) && isText(value.answer.inquiryId);
    case 'tombstone':
      return (
        isText(value.deletionId) &&
        isText(value.nativeItemId) &&
        Array.isArray(value.originalBlocks) &&
        isText(value.originalLabel) &&
        isText(value.deletedAt) &&
        isText(value.deletedBy) &&
        value.recoverable === true
      );
    default:
      return false;
  }
}

const isTombstone = (block: Json): boolean => block.type === 'tombstone';

/**
 * A block that needs no repair, the blocks of recovery inside it included: the common case,
 * returned as it stands without a copy. A tombstone met twice (held twice, or holding itself)
 * is left to the repair, which copies it.
 */
function isSoundBlock(value: unknown): boolean {
  if (!isSoundBlockItself(value)) return false;
  if (!isTombstone(value)) return true;
  const seen = new Set<unknown>([value]);
  const pending: unknown[] = [...(value.originalBlocks as unknown[])];
  while (pending.length > 0) {
    const block = pending.pop();
    if (!isSoundBlockItself(block)) return false;
    if (!isTombstone(block)) continue;
    if (seen.has(block)) return false;
    seen.add(block);
    for (const inner of block.originalBlocks as unknown[]) pending.push(inner);
  }
  return true;
}

/** A block other than a tombstone, repaired where it can be; null when it cannot be kept. */
function repairPlainBlock(value: Json): Block | null {
  const out: Json = { ...value };
  switch (value.type) {
    case 'text':
      out.text = isText(value.text) ? value.text : '';
      return out as unknown as Block;
    case 'mention':
      return isText(value.participantId) ? (out as unknown as Block) : null;
    case 'media': {
      const media = readMediaRef(value.media);
      return media ? ({ ...out, media } as unknown as Block) : null;
    }
    case 'evidence':
      if (!isText(value.evidenceSourceId)) return null;
      keepIf(out, value, 'locatorId', isText);
      return out as unknown as Block;
    case 'inquiry':
      return isRecord(value.inquiry) && isText(value.inquiry.id) ? (out as unknown as Block) : null;
    case 'inquiry-answer':
      return isRecord(value.answer) && isText(value.answer.inquiryId) ? (out as unknown as Block) : null;
    default:
      return null;
  }
}

function repairedTombstone(value: Json, originalBlocks: Block[]): Block {
  return {
    ...value,
    originalBlocks,
    originalLabel: isText(value.originalLabel) ? value.originalLabel : 'Message',
    deletedAt: isText(value.deletedAt) ? value.deletedAt : EPOCH,
    deletedBy: isText(value.deletedBy) ? value.deletedBy : 'local-development-user',
    recoverable: true,
  } as unknown as Block;
}

/** One list of blocks being read: the tombstone that holds it (none at the top) and what it gave. */
interface BlockListFrame {
  source: readonly unknown[];
  at: number;
  read: Block[];
  /** Every entry so far came back as it stands. */
  unchanged: boolean;
  holder: Json | null;
}

/**
 * The valid blocks of a list, in order, each as it stands when sound or repaired; a block that
 * cannot be kept is dropped, with whatever it holds. Inner lists are read before the tombstone
 * that holds them is finished, so every block is looked at once, however deep the chain.
 */
export function readBlocks(value: unknown): Block[] {
  if (!Array.isArray(value)) return [];
  const top: BlockListFrame = { source: value, at: 0, read: [], unchanged: true, holder: null };
  const frames: BlockListFrame[] = [top];
  // The tombstones whose lists are being read: one met again among them holds itself.
  const open = new Set<unknown>();
  while (frames.length > 0) {
    const frame = frames[frames.length - 1]!;
    if (frame.at === frame.source.length) {
      frames.pop();
      const holder = frame.holder;
      if (!holder) continue;
      open.delete(holder);
      const parent = frames[frames.length - 1]!;
      const intact = frame.unchanged && Array.isArray(holder.originalBlocks) && isSoundBlockItself(holder);
      parent.read.push(intact ? (holder as unknown as Block) : repairedTombstone(holder, frame.read));
      parent.unchanged &&= intact;
      continue;
    }
    const entry = frame.source[frame.at++];
    if (!isRecord(entry) || !isText(entry.id)) {
      frame.unchanged = false;
    } else if (isTombstone(entry)) {
      if (!isText(entry.deletionId) || !isText(entry.nativeItemId) || open.has(entry)) {
        frame.unchanged = false;
        continue;
      }
      open.add(entry);
      const inner = Array.isArray(entry.originalBlocks) ? entry.originalBlocks : [];
      frames.push({ source: inner, at: 0, read: [], unchanged: true, holder: entry });
    } else if (isSoundBlockItself(entry)) {
      frame.read.push(entry as unknown as Block);
    } else {
      const repaired = repairPlainBlock(entry);
      if (repaired) frame.read.push(repaired);
      frame.unchanged = false;
    }
  }
  return top.read;
}

// --- board records ----------------------------------------------------------------------------

export function readParticipant(value: unknown, workspaceId?: string): Participant | null {
  if (!isRecord(value) || !isText(value.id) || !oneOf(PARTICIPANT_ROLES)(value.role)) return null;
  const out: Json = {
    ...value,
    workspaceId: isText(value.workspaceId) ? value.workspaceId : (workspaceId ?? ''),
    canonicalName: isText(value.canonicalName) ? value.canonicalName : '',
  };
  keepIf(out, value, 'nickname', isText);
  keepIf(out, value, 'safeIdentifier', isText);
  return out as unknown as Participant;
}

function readLibraryChrome(value: unknown): Json | null {
  if (!isRecord(value)) return null;
  const overrides: Record<string, string> = {};
  if (isRecord(value.labelOverrides)) {
    for (const [key, label] of Object.entries(value.labelOverrides)) {
      if (isText(label) && label.trim() !== '') overrides[key] = label.trim();
    }
  }
  return {
    groupingMode: isGroupingMode(value.groupingMode) ? value.groupingMode : DEFAULT_GROUPING_MODE,
    labelOverrides: overrides,
    viewerMode: oneOf(VIEWER_MODES)(value.viewerMode) ? value.viewerMode : 'pemby',
  };
}

function readPatientContext(value: unknown): Json | null {
  if (!isRecord(value)) return null;
  const { patientId, encounterId, patientParticipantId } = value;
  if (!isText(patientId) || !isText(encounterId) || !isText(patientParticipantId)) return null;
  return { patientId, encounterId, patientParticipantId, synthetic: value.synthetic !== false };
}

export function readWorkspace(value: unknown): Workspace | null {
  if (!isRecord(value) || !isNonEmptyText(value.id)) return null;
  const id = value.id;
  const out: Json = {
    ...value,
    name: isText(value.name) ? value.name : '',
    color: isText(value.color) && /^#[0-9a-fA-F]{6}$/.test(value.color) ? value.color : FALLBACK_COLOR,
  };
  keepIf(out, value, 'description', isText);
  keepIf(out, value, 'kind', oneOf(WORKSPACE_KINDS));
  keepIf(out, value, 'ephemeral', (v) => typeof v === 'boolean');
  const library = readLibraryChrome(value.library);
  if (library) out.library = library;
  else delete out.library;
  const context = readPatientContext(value.patientContext);
  if (context) out.patientContext = context;
  else delete out.patientContext;
  if ('participants' in value) out.participants = listOf(value.participants, (p) => readParticipant(p, id));
  return out as unknown as Workspace;
}

type Check = (value: unknown) => boolean;

const OPTIONAL_ITEM_TEXTS = [
  'reportedBy', 'notes', 'deletedAt', 'previousWorkspaceId', 'color', 'stackParentId', 'videoId', 'videoTitle',
  'channel', 'views', 'publishedAt', 'duration', 'url', 'linkTitle', 'linkSiteName', 'linkImage', 'templateKind',
  'turnId', 'actorId', 'requestedModelId', 'editedAt',
];
const OPTIONAL_ITEM_NUMBERS = ['zIndex', 'colIndex', 'width', 'height', 'sequence', 'feeling'];
const OPTIONAL_ITEM_FLAGS = ['isIdle', 'isTemplate'];
const REQUIRED_ITEM_TEXTS = ['name', 'title', 'content', 'description', 'createdAt'];

/** The item's optional shared fields: kept when they pass, left out when they do not. */
const OPTIONAL_ITEM_CHECKS: readonly (readonly [string, Check])[] = [
  ...OPTIONAL_ITEM_TEXTS.map((key) => [key, isText] as const),
  ...OPTIONAL_ITEM_NUMBERS.map((key) => [key, isFiniteNumber] as const),
  ...OPTIONAL_ITEM_FLAGS.map((key) => [key, (v: unknown) => typeof v === 'boolean'] as const),
  ['tags', (v) => Array.isArray(v) && v.every(isText)],
  ['status', oneOf(['noted', 'to-discuss', 'tracking', 'resolved'])],
  ['priority', oneOf(['gentle', 'notable', 'pressing', 'urgent'])],
  ['source', oneOf(['manual', 'support-link'])],
  ['assignedTo', (v) => v === null || v === 'R' || v === 'DR'],
  ['lifecycle', isLifecycle],
  ['authorRole', isAuthorRole],
  ['parentTurnId', (v) => v === null || isText(v)],
  ['toolRun', (v) => isRecord(v) && isText(v.id)],
  ['approval', (v) => isRecord(v) && isText(v.id)],
  ['evidenceSource', (v) => isRecord(v) && isText(v.id)],
];

// Added while a conversation is drawn; a stored copy of them is stale by definition.
const DISPLAY_ONLY_ITEM_FIELDS = [
  'conversationProjection', 'conversationMediaProjection', 'conversationSendFault',
  'conversationFaultSuppressed', 'conversationShellSilent',
];

const NEVER: Check = () => false;

/**
 * Every field the sound check looks at, by name: walking an item's own keys once is far cheaper
 * than asking for each known field in turn, and a snapshot holds thousands of items.
 */
const ITEM_FIELD_CHECKS: ReadonlyMap<string, Check> = new Map<string, Check>([
  ...OPTIONAL_ITEM_CHECKS,
  ...DISPLAY_ONLY_ITEM_FIELDS.map((key) => [key, NEVER] as const),
  ['generation', isSoundGeneration],
  ['attachment', isSoundMedia],
  ['blocks', (v) => Array.isArray(v) && v.every(isSoundBlock)],
]);

/** An item that needs no repair: the common case, returned as it stands without a copy. */
export function isSoundItem(value: Json): boolean {
  if (!isNonEmptyText(value.id) || !isText(value.workspaceId) || !oneOf(ITEM_TYPES)(value.type)) return false;
  for (const key of REQUIRED_ITEM_TEXTS) if (!isText(value[key])) return false;
  for (const key in value) {
    const check = ITEM_FIELD_CHECKS.get(key);
    if (check && !check(value[key])) return false;
  }
  return true;
}

/**
 * A board item. It must have an id and a workspace; its shared fields are checked, the payload
 * fields of widgets and other Parts are kept as they stand for their owners to read.
 */
export function readItem(value: unknown): VerevuruzItem | null {
  if (!isRecord(value) || !isNonEmptyText(value.id) || !isText(value.workspaceId)) return null;
  if (isSoundItem(value)) return value as unknown as VerevuruzItem;
  return repairItem(value);
}

export function repairItem(value: Json): VerevuruzItem {
  const out: Json = { ...value };
  out.type = oneOf(ITEM_TYPES)(value.type) ? value.type : 'text';
  for (const key of ['name', 'title', 'content', 'description']) out[key] = isText(value[key]) ? value[key] : '';
  out.createdAt = isText(value.createdAt) ? value.createdAt : EPOCH;
  for (const [key, check] of OPTIONAL_ITEM_CHECKS) keepIf(out, value, key, check);
  for (const key of DISPLAY_ONLY_ITEM_FIELDS) delete out[key];
  const generation = readGeneration(value.generation);
  if (generation) out.generation = generation;
  else delete out.generation;
  const attachment = readLegacyAttachment(value.attachment);
  if (attachment) out.attachment = attachment;
  else delete out.attachment;
  if ('blocks' in value) out.blocks = readBlocks(value.blocks);
  return out as unknown as VerevuruzItem;
}

/** Quarantined copies keep their two extra fields; the live record never has them. */
export function readSnapshot(value: unknown): WorkspaceSnapshot | null {
  if (!isRecord(value)) return null;
  const items = listOf(value.items, readItem);
  const workspaces = listOf(value.workspaces, readWorkspace);
  const snapshot: WorkspaceSnapshot = {
    items,
    workspaces,
    activeWorkspaceId: isNonEmptyText(value.activeWorkspaceId)
      ? value.activeWorkspaceId
      : (workspaces[0]?.id ?? 'default'),
    groupingMode: isGroupingMode(value.groupingMode) ? value.groupingMode : DEFAULT_GROUPING_MODE,
    version: isFiniteNumber(value.version) && value.version >= 0 ? Math.floor(value.version) : 0,
  };
  if (isText(value.quarantinedAt)) snapshot.quarantinedAt = value.quarantinedAt;
  if (isText(value.quarantineReason)) snapshot.quarantineReason = value.quarantineReason;
  return snapshot;
}

// --- records beside the snapshot ------------------------------------------------------------------

/** An outbox record. Without an id or a workspace it could never be matched again, so it goes. */
export function readTurn(value: unknown): Turn | null {
  if (!isRecord(value) || !isNonEmptyText(value.id) || !isText(value.workspaceId)) return null;
  const out: Json = {
    ...value,
    authorId: isText(value.authorId) ? value.authorId : 'unknown',
    authorRole: isAuthorRole(value.authorRole) ? value.authorRole : 'system',
    parentTurnId: isText(value.parentTurnId) ? value.parentTurnId : null,
    sequence: isFiniteNumber(value.sequence) ? value.sequence : 0,
    lifecycle: isLifecycle(value.lifecycle) ? value.lifecycle : 'stored',
    createdAt: isText(value.createdAt) ? value.createdAt : EPOCH,
    blocks: readBlocks(value.blocks),
  };
  const generation = readGeneration(value.generation);
  if (generation) out.generation = generation;
  else delete out.generation;
  keepIf(out, value, 'editedAt', isText);
  keepIf(out, value, 'requestedModelId', isText);
  keepIf(out, value, 'servedModel', (v) => isRecord(v) && isText(v.modelId));
  keepIf(out, value, 'usage', isRecord);
  return out as unknown as Turn;
}

export function readAuditEvent(value: unknown): AuditEvent | null {
  if (!isRecord(value) || !isNonEmptyText(value.id) || !isNonEmptyText(value.action)) return null;
  const out: Json = {
    ...value,
    workspaceId: isText(value.workspaceId) ? value.workspaceId : '',
    actorId: isText(value.actorId) ? value.actorId : 'local-development-user',
    targetId: isText(value.targetId) ? value.targetId : '',
    timestamp: isText(value.timestamp) ? value.timestamp : '',
  };
  keepIf(out, value, 'details', isRecord);
  return out as unknown as AuditEvent;
}

export function readSkill(value: unknown): StoredSkill | null {
  if (!isRecord(value) || !isNonEmptyText(value.id)) return null;
  return { ...value, id: value.id, createdAt: isText(value.createdAt) ? value.createdAt : '' };
}

export function readLibraryEntry(value: unknown): StoredLibraryEntry | null {
  if (!isRecord(value) || !isNonEmptyText(value.id)) return null;
  return { ...value, id: value.id, savedAt: isText(value.savedAt) ? value.savedAt : '' };
}

export function readList<T>(values: unknown, read: (value: unknown) => T | null): T[] {
  return listOf(values, read);
}
