// What the chart of one conversation states: recorded facts only, gathered from the board's items,
// the store's turn records and the audit trail. Nothing here is inferred from a record's absence:
// an estimate is always marked as one by the tiles that show it.
import { catalogueModel, isCatalogueModel, modelCatalogue, normaliseModelId } from '../../../connections/catalogue.ts';
import type { AuditEvent } from '../../../model/audit.ts';
import type { ModelId } from '../../../model/catalogue-ids.ts';
import type { MediaRef } from '../../../model/media.ts';
import type { ServedModelRecord, Turn } from '../../../model/turn.ts';
import { egressDigest, type EgressDigest } from '../../../privacy/audit.ts';
import { isTemporaryWorkspace, itemMedia, type VerevuruzItem, type Workspace } from '../../../model/workspace.ts';
import { activityHistogram, type Histogram } from './histogram.ts';
import { estimateUsd, listPrices } from './money.ts';

export type ChartRole = 'patient' | 'clinician' | 'assistant' | 'system';
export const CHART_ROLES: readonly ChartRole[] = ['patient', 'clinician', 'assistant', 'system'];

/** The store's state as the store tile words it. */
export type StoreState = 'initializing' | 'development' | 'memory' | 'error' | 'unreadable';

export interface ModelEstimate {
  modelId: ModelId;
  name: string;
  accent: string;
  usd: number;
}

export interface ConversationDigest {
  scope: 'conversation';
  workspaceId: string;
  name: string;
  temporary: boolean;
  turns: {
    total: number;
    byRole: Record<ChartRole, number>;
    first: string | null;
    last: string | null;
    activity: Histogram;
  };
  usage: {
    /** The store's records of assistant turns. */
    records: number;
    inputTokens: number;
    outputTokens: number;
    /** Null when no record reports a cost. */
    costUsd: number | null;
    measured: number;
    unmeasured: number;
  };
  egress: EgressDigest;
  spend: {
    measuredCost: number | null;
    basis: { inputTokens: number; outputTokens: number; estimated: boolean };
    /** Every priced catalogue model, cheapest first. */
    estimates: ModelEstimate[];
  };
  model: { requested: ModelId | null; served: ServedModelRecord | null };
  media: MediaRef[];
  storage: { state: StoreState; events: number; latest: { timestamp: string; action: string } | null };
}

export interface ConversationFacts {
  workspace: Workspace;
  /** The board's items; those of other workspaces are ignored. */
  items: readonly VerevuruzItem[];
  /** The store's turn records of the conversation. */
  records: readonly Turn[];
  /** The conversation's audit events, newest first as the store lists them. */
  events: readonly AuditEvent[];
  /** The model in the conversation's composer, when the composer has one. */
  composerModel: string | null;
  storeState: StoreState;
}

/** A turn on the board: not a draft, not parked, not a template, and a turn or a text. */
export function isChartTurn(item: VerevuruzItem): boolean {
  if (item.lifecycle === 'draft' || item.isIdle === true || item.isTemplate === true) return false;
  return typeof item.turnId === 'string' || item.type === 'text';
}

export function roleOf(item: Pick<VerevuruzItem, 'authorRole' | 'assignedTo'>): ChartRole {
  const role: string | undefined = item.authorRole;
  if (role === 'patient' || role === 'clinician' || role === 'assistant' || role === 'system') return role;
  return item.assignedTo === 'R' ? 'patient' : 'assistant';
}

const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function itemText(item: VerevuruzItem): string {
  const texts = (item.blocks ?? []).flatMap((block) => (block.type === 'text' ? [block.text] : []));
  return texts.length > 0 ? texts.join('\n') : typeof item.content === 'string' ? item.content : '';
}

function usageOf(records: readonly Turn[]): ConversationDigest['usage'] {
  let inputTokens = 0;
  let outputTokens = 0;
  let costUsd: number | null = null;
  let measured = 0;
  for (const record of records) {
    const usage = record.usage;
    const input = isNumber(usage?.inputTokens) ? usage.inputTokens : 0;
    const output = isNumber(usage?.outputTokens) ? usage.outputTokens : 0;
    inputTokens += input;
    outputTokens += output;
    if (isNumber(usage?.costUsd)) costUsd = (costUsd ?? 0) + usage.costUsd;
    if (input > 0 || output > 0 || isNumber(usage?.costUsd)) measured += 1;
  }
  return { records: records.length, inputTokens, outputTokens, costUsd, measured, unmeasured: records.length - measured };
}

/** Without a measured token, a quarter of a token per character: the usual rule of thumb. */
function spendBasis(turns: readonly VerevuruzItem[], usage: ConversationDigest['usage']): ConversationDigest['spend']['basis'] {
  if (usage.inputTokens > 0 || usage.outputTokens > 0) {
    return { inputTokens: usage.inputTokens, outputTokens: usage.outputTokens, estimated: false };
  }
  let inputTokens = 0;
  let outputTokens = 0;
  for (const item of turns) {
    const tokens = Math.ceil(itemText(item).length / 4);
    if (roleOf(item) === 'assistant') outputTokens += tokens;
    else inputTokens += tokens;
  }
  return { inputTokens, outputTokens, estimated: true };
}

function estimatesFor(basis: ConversationDigest['spend']['basis']): ModelEstimate[] {
  const estimates: ModelEstimate[] = [];
  for (const model of modelCatalogue) {
    const price = listPrices[model.id];
    if (!price) continue;
    estimates.push({ modelId: model.id, name: model.name, accent: model.accent, usd: estimateUsd(price, basis.inputTokens, basis.outputTokens) });
  }
  return estimates.sort((a, b) => a.usd - b.usd);
}

const timeOf = (value: string | undefined) => (typeof value === 'string' ? Date.parse(value) : Number.NaN);

/** The later record by `sequence`, then `createdAt`. */
function later(a: Turn, b: Turn): boolean {
  if (a.sequence !== b.sequence) return a.sequence > b.sequence;
  return (timeOf(a.createdAt) || 0) > (timeOf(b.createdAt) || 0);
}

function latestServed(records: readonly Turn[]): ServedModelRecord | null {
  let latest: Turn | null = null;
  for (const record of records) if (!latest || later(record, latest)) latest = record;
  return latest?.servedModel ?? null;
}

/** The later item by `sequence`, then `createdAt`. */
function laterItem(a: VerevuruzItem, b: VerevuruzItem): boolean {
  const sa = a.sequence ?? -1;
  const sb = b.sequence ?? -1;
  if (sa !== sb) return sa > sb;
  return (timeOf(a.createdAt) || 0) > (timeOf(b.createdAt) || 0);
}

function requestedModel(composerModel: string | null, turns: readonly VerevuruzItem[]): ModelId | null {
  if (composerModel !== null) return normaliseModelId(composerModel);
  let latest: VerevuruzItem | null = null;
  for (const item of turns) {
    if (roleOf(item) === 'assistant' && typeof item.requestedModelId === 'string' && (!latest || laterItem(item, latest))) latest = item;
  }
  return latest ? normaliseModelId(latest.requestedModelId) : null;
}

function latestEvent(events: readonly AuditEvent[]): { timestamp: string; action: string } | null {
  const first = events[0];
  return first ? { timestamp: first.timestamp, action: first.action } : null;
}

export function conversationDigest(facts: ConversationFacts): ConversationDigest {
  const { workspace } = facts;
  const turns = facts.items.filter((item) => item.workspaceId === workspace.id && isChartTurn(item));
  const byRole: Record<ChartRole, number> = { patient: 0, clinician: 0, assistant: 0, system: 0 };
  for (const item of turns) byRole[roleOf(item)] += 1;
  const times = turns.map((item) => timeOf(item.createdAt)).filter((time) => Number.isFinite(time));
  const iso = (time: number | undefined) => (time === undefined ? null : new Date(time).toISOString());
  const replies = facts.records.filter((record) => record.workspaceId === workspace.id && record.authorRole === 'assistant');
  const usage = usageOf(replies);
  const basis = spendBasis(turns, usage);
  return {
    scope: 'conversation',
    workspaceId: workspace.id,
    name: workspace.name,
    temporary: isTemporaryWorkspace(workspace),
    turns: {
      total: turns.length,
      byRole,
      first: iso(times.length > 0 ? Math.min(...times) : undefined),
      last: iso(times.length > 0 ? Math.max(...times) : undefined),
      activity: activityHistogram(turns.map((item) => item.createdAt)),
    },
    usage,
    egress: egressDigest(replies),
    spend: { measuredCost: usage.costUsd, basis, estimates: estimatesFor(basis) },
    model: { requested: requestedModel(facts.composerModel, turns), served: latestServed(replies) },
    media: turns.flatMap((item) => itemMedia(item)),
    storage: { state: facts.storeState, events: facts.events.length, latest: latestEvent(facts.events) },
  };
}

/** The catalogue record a digest's model tile names: the served reply's, else the requested one's. */
export function digestModelRecord(model: ConversationDigest['model']): ReturnType<typeof catalogueModel> | null {
  if (model.served && isCatalogueModel(model.served.modelId)) return catalogueModel(model.served.modelId);
  return model.requested ? catalogueModel(model.requested) : null;
}
