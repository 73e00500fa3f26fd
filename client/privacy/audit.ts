// The audit trail notes who did what to which object and when. Events are only ever added; one
// written again under the same id replaces the earlier one.
import type { Approval, AuditAction, AuditEvent, ToolRun } from '../model/audit.ts';
import type { Generation, Turn, TurnLifecycle } from '../model/turn.ts';
import type { CredentialSource } from '../model/turn.ts';
import { decimalTime, isoTime } from '../model/ids.ts';
import { LOCAL_DEVELOPMENT_USER } from '../model/workspace-ids.ts';


// --- the store operations the trail and the outbox rely on ------------------------------------
// Every store adapter offers these; callers depend on the narrow interfaces, not on an adapter.

export interface AuditEventFilter {
  workspaceId?: string;
  since?: string;
  limit?: number;
}

export interface AuditTrail {
  /** Fire-and-forget: callers never wait for it and ignore its failure. */
  recordAuditEvent(event: AuditEvent): Promise<void>;
  /** Newest first; equal times by id, descending. */
  listAuditEvents(filter?: AuditEventFilter): Promise<AuditEvent[]>;
}

/**
 * The outbox: turn records as the reply flow writes them. A record of a turn wins over the turn
 * item of the same id in the board snapshot when a conversation is read back.
 */
export interface Outbox {
  /** Stores the turn under its id, replacing any earlier record with that id. */
  appendTurn(turn: Turn): Promise<void>;
  updateTurn(turn: Turn): Promise<void>;
  /** Replaces the lifecycle of a stored turn; nothing happens for an unknown id. */
  updateTurnLifecycle(turnId: string, lifecycle: TurnLifecycle): Promise<void>;
  updateTurnGeneration(turnId: string, generation: Generation): Promise<void>;
  /** The conversation's turns by sequence, then creation time, then id. */
  loadWorkspace(workspaceId: string): Promise<{ turns: Turn[] }>;
  /** The conversation's outbox records, for usage and egress. */
  readConversationUsage(workspaceId: string): Promise<Turn[]>;
}

export interface ToolRunStore {
  storeToolRun(run: ToolRun): Promise<void>;
}

/** Writes an event without waiting for it; a failed write never stops the user's action. */
export function recordWithoutWaiting(trail: Pick<AuditTrail, 'recordAuditEvent'>, event: AuditEvent): void {
  void Promise.resolve()
    .then(() => trail.recordAuditEvent(event))
    .catch(() => undefined);
}

// --- events, action by action ------------------------------------------------------------------

interface EventBase {
  workspaceId: string;
  now: number;
}

function event(
  base: EventBase,
  id: string,
  actorId: string,
  action: AuditAction,
  targetId: string,
  details?: Record<string, unknown>,
): AuditEvent {
  return {
    id,
    workspaceId: base.workspaceId,
    actorId,
    action,
    targetId,
    timestamp: isoTime(base.now),
    ...(details ? { details } : {}),
  };
}

export interface ServedReplyFacts extends EventBase {
  turnId: string;
  status: 'complete' | 'failed' | 'refused' | 'stopped';
  requestedModel: string;
  servedModel: string | null;
  provider: string | null;
  /** The service's request id, else the client's. */
  requestId: string;
  /** How many redaction entries the request made. */
  redactions: number;
  contextTrimmed: boolean;
  inquiriesIssued: number;
  inquiriesMalformed: number;
}

/** One event per reply, under the reply's own id: a stopped reply and a served one share the form. */
export function servedReplyEvent(facts: ServedReplyFacts): AuditEvent {
  const { turnId, status, requestedModel, servedModel, provider, requestId, redactions } = facts;
  return event(
    facts,
    `audit-${turnId}`,
    LOCAL_DEVELOPMENT_USER,
    status === 'stopped' ? 'assistant-turn-stopped' : 'assistant-turn-served',
    turnId,
    {
      status,
      requestedModel,
      servedModel,
      provider,
      requestId,
      redactions,
      contextTrimmed: facts.contextTrimmed,
      inquiriesIssued: facts.inquiriesIssued,
      inquiriesMalformed: facts.inquiriesMalformed,
    },
  );
}

export type InquiryDismissalReason = 'dismissed' | 'expired' | 'superseded-by-free-text';

export function inquiryAnsweredEvent(
  base: EventBase & { uuid: string; actorId: string; inquiryId: string; disposition: string },
): AuditEvent {
  return event(base, base.uuid, base.actorId, 'inquiry-answered', base.inquiryId, { disposition: base.disposition });
}

export function inquiryDismissedEvent(
  base: EventBase & { uuid: string; actorId: string; inquiryId: string; reason: InquiryDismissalReason },
): AuditEvent {
  return event(base, base.uuid, base.actorId, 'inquiry-dismissed', base.inquiryId, { reason: base.reason });
}

export function messageRetriedEvent(base: EventBase & { uuid: string; turnId: string }): AuditEvent {
  return event(base, base.uuid, LOCAL_DEVELOPMENT_USER, 'message-retried', base.turnId);
}

export function turnEditedEvent(
  base: EventBase & { turnId: string; previousText: string; requestedModel: string },
): AuditEvent {
  return event(base, `audit-edited-${base.turnId}-${decimalTime(base.now)}`, LOCAL_DEVELOPMENT_USER, 'turn-edited', base.turnId, {
    previousText: base.previousText,
    requestedModel: base.requestedModel,
  });
}

export function turnSupersededEvent(
  base: EventBase & { turnId: string; supersededBy: string; deletionId: string; approvalInvalidated: boolean },
): AuditEvent {
  return event(
    base,
    `audit-superseded-${base.turnId}-${decimalTime(base.now)}`,
    LOCAL_DEVELOPMENT_USER,
    'turn-superseded',
    base.turnId,
    {
      supersededBy: base.supersededBy,
      deletionId: base.deletionId,
      ...(base.approvalInvalidated ? { approvalInvalidated: true } : {}),
    },
  );
}

export type ApprovalDecision = 'approve' | 'cancel';

export function approvalDecidedEvent(base: EventBase & { uuid: string; targetId: string; decision: ApprovalDecision }): AuditEvent {
  return event(base, base.uuid, LOCAL_DEVELOPMENT_USER, 'approval-decided', base.targetId, { decision: base.decision });
}

export function evidenceOpenedEvent(
  base: EventBase & { uuid: string; sourceId: string; locatorId?: string | null },
): AuditEvent {
  const locatorId = base.locatorId ?? null;
  return event(base, base.uuid, LOCAL_DEVELOPMENT_USER, 'evidence-opened', locatorId ?? base.sourceId, {
    sourceId: base.sourceId,
    ...(locatorId !== null ? { locatorId } : {}),
  });
}

/** Recorded when a participant's nickname changes; a cleared nickname is recorded as null. */
export function nicknameEvent(
  base: EventBase & { uuid: string; participantId: string; canonicalName: string; nickname: string | null },
): AuditEvent {
  const nickname = base.nickname !== null && base.nickname.trim() !== '' ? base.nickname : null;
  return event(
    base,
    base.uuid,
    LOCAL_DEVELOPMENT_USER,
    nickname === null ? 'nickname-cleared' : 'nickname-set',
    base.participantId,
    { canonicalName: base.canonicalName, nickname },
  );
}

/** Which people of a workspace a clinician's edit added, removed or changed, by id. */
export interface ParticipantChanges {
  added: string[];
  removed: string[];
  changed: string[];
}

/**
 * Recorded when a clinician changes who a conversation is about or with. Only ids are recorded:
 * the names live in the workspace record, and a nickname change has its own event.
 */
export function participantsChangedEvent(base: EventBase & { uuid: string; changes: ParticipantChanges }): AuditEvent {
  const { added, removed, changed } = base.changes;
  return event(base, base.uuid, LOCAL_DEVELOPMENT_USER, 'participants-changed', base.workspaceId, { added, removed, changed });
}

// --- how the conversation chart words the trail --------------------------------------------------

const ACTION_WORDS: Readonly<Record<string, string>> = {
  'nickname-set': 'a nickname was set',
  'nickname-cleared': 'a nickname was cleared',
  'participants-changed': 'the people of the conversation were changed',
  'approval-decided': 'an approval was decided',
  'evidence-opened': 'evidence was opened',
  'message-retried': 'a message was retried',
  'conversation-object-deleted': 'something was deleted',
  'conversation-object-restored': 'something was restored',
  'inquiry-answered': 'a question was answered',
  'inquiry-dismissed': 'a question was dismissed',
};

export const NOTHING_RECORDED = 'nothing recorded yet';
export const TRAIL_KEPT = 'audit trail kept';
export const ACTION_RECORDED = 'recorded';

/** An action in the chart's words; others with their hyphens as spaces, none as "recorded". */
export function auditActionWords(action: string | null | undefined): string {
  if (!action) return ACTION_RECORDED;
  return ACTION_WORDS[action] ?? action.replace(/-/g, ' ');
}

export interface AuditTrailSummary {
  count: number;
  /** The latest action in words, null without events. */
  latestWords: string | null;
  /** The latest event's time, null without events or when it cannot be read. */
  latestAt: string | null;
  /** What stands in for the time: "nothing recorded yet", "audit trail kept", or null when there is a time. */
  fallback: string | null;
}

/** Summarises events listed newest first. */
export function summariseAuditTrail(events: readonly AuditEvent[]): AuditTrailSummary {
  const latest = events[0];
  if (!latest) return { count: 0, latestWords: null, latestAt: null, fallback: NOTHING_RECORDED };
  const readable = typeof latest.timestamp === 'string' && !Number.isNaN(Date.parse(latest.timestamp));
  return {
    count: events.length,
    latestWords: auditActionWords(latest.action),
    latestAt: readable ? latest.timestamp : null,
    fallback: readable ? null : TRAIL_KEPT,
  };
}

// --- egress and usage ----------------------------------------------------------------------------

const CREDENTIAL_WORDS: Readonly<Record<CredentialSource, string>> = {
  'server-env': "this deployment's key",
  'caller-supplied': 'a key you supplied',
  'local-config': 'a locally configured key',
};

export function credentialSourceWords(source: CredentialSource): string {
  return CREDENTIAL_WORDS[source];
}

export interface EgressRoute {
  provider: string;
  servedModel: string;
  /** Null when the service did not report it. */
  credentialSource: CredentialSource | null;
  calls: number;
}

export interface EgressDigest {
  calls: number;
  /** Most calls first; equal counts in the order first seen. */
  routes: EgressRoute[];
}

/** Every outbox record with a served model is one call, grouped by where it went and on whose key. */
export function egressDigest(records: readonly Pick<Turn, 'servedModel'>[]): EgressDigest {
  const routes = new Map<string, EgressRoute>();
  let calls = 0;
  for (const { servedModel } of records) {
    if (!servedModel) continue;
    calls += 1;
    const credentialSource = servedModel.credentialSource ?? null;
    const key = JSON.stringify([servedModel.provider, servedModel.servedModel, credentialSource]);
    const route = routes.get(key);
    if (route) route.calls += 1;
    else routes.set(key, { provider: servedModel.provider, servedModel: servedModel.servedModel, credentialSource, calls: 1 });
  }
  return { calls, routes: [...routes.values()].sort((a, b) => b.calls - a.calls) };
}

// --- tool approvals ------------------------------------------------------------------------------

export const APPROVED_RUN_SUMMARY = 'Synthetic visit brief prepared locally.';
/** How long an approved run shows as running before its fixed local result; none when motion is reduced. */
export const APPROVED_RUN_DELAY_MS = 480;
/** Demonstration approvals lapse this long after they are made. */
export const DEMONSTRATION_APPROVAL_LIFETIME_MS = 60 * 60 * 1000;

export const APPROVAL_CARD_PREFIX = 'Approval required: ';
export const APPROVE_ONCE = 'Approve once';
export const NOT_NOW = 'Not now';

/** The card's title and the line under it. */
export function approvalCard(run: Pick<ToolRun, 'purpose'>, approval: Pick<Approval, 'reversible'>): { title: string; line: string } {
  return {
    title: `${APPROVAL_CARD_PREFIX}${run.purpose}`,
    line: `${run.purpose} ${approval.reversible ? '· reversible' : '· cannot be undone'}`,
  };
}

export interface ApprovalOutcome {
  run: ToolRun;
  approval: Approval;
}

/**
 * The decision rule. An approval never carries over to changed arguments and never outlives its
 * expiry; only then does the decision itself count. Null when the run is not awaiting approval.
 */
export function decideToolApproval(
  run: ToolRun,
  approval: Approval,
  decision: ApprovalDecision,
  now: number,
): ApprovalOutcome | null {
  if (run.status !== 'approval-required') return null;
  if (approval.actionHash !== run.argumentHash) {
    return { run: { ...run, status: 'approval-required' }, approval: { ...approval, state: 'invalidated' } };
  }
  const expiresAt = Date.parse(approval.expiresAt);
  if (Number.isNaN(expiresAt) || expiresAt <= now) {
    return { run: { ...run, status: 'approval-required' }, approval: { ...approval, state: 'expired' } };
  }
  if (decision === 'cancel') return { run: { ...run, status: 'cancelled' }, approval: { ...approval, state: 'cancelled' } };
  return { run: { ...run, status: 'running' }, approval: { ...approval, state: 'approved' } };
}

/** The fixed local result of an approved run: no tool is executed by the client. */
export function completeApprovedRun(run: ToolRun): ToolRun {
  if (run.status !== 'running') return run;
  return { ...run, status: 'complete', resultSummary: APPROVED_RUN_SUMMARY };
}

/** A run still waiting when its turn is superseded is cancelled, and a pending approval invalidated. */
export function cancelOnSupersession(
  run: ToolRun,
  approval: Approval | null | undefined,
): { run: ToolRun; approval: Approval | null; approvalInvalidated: boolean } | null {
  if (run.status !== 'approval-required') return null;
  const invalidate = approval?.state === 'pending';
  return {
    run: { ...run, status: 'cancelled' },
    approval: approval ? (invalidate ? { ...approval, state: 'invalidated' } : approval) : null,
    approvalInvalidated: invalidate,
  };
}

export interface ToolItem {
  id: string;
  workspaceId: string;
  toolRun?: ToolRun;
  approval?: Approval;
}

/** What the conversation surface lends the approval card. */
export interface ToolApprovalDeps<I extends ToolItem> {
  getItem(itemId: string): I | null;
  /** The item takes the new run and approval. */
  updateItem(itemId: string, patch: Pick<ToolItem, 'toolRun' | 'approval'>): void;
  store: ToolRunStore & Pick<AuditTrail, 'recordAuditEvent'>;
  now(): number;
  randomUUID(): string;
  reducedMotion(): boolean;
  setTimer(callback: () => void, delayMs: number): void;
}

/**
 * "Approve once" or "Not now" on a run awaiting approval. Returns the outcome, or null when the
 * card was no longer on offer (the run not waiting, the approval no longer pending).
 */
export function decideApprovalOnItem<I extends ToolItem>(
  deps: ToolApprovalDeps<I>,
  itemId: string,
  decision: ApprovalDecision,
): ApprovalOutcome | null {
  const item = deps.getItem(itemId);
  if (!item?.toolRun || item.approval?.state !== 'pending') return null;
  const now = deps.now();
  const outcome = decideToolApproval(item.toolRun, item.approval, decision, now);
  if (!outcome) return null;
  deps.updateItem(itemId, { toolRun: outcome.run, approval: outcome.approval });
  void deps.store.storeToolRun(outcome.run).catch(() => undefined);
  // A press on an approval that had lapsed or whose arguments changed only shows it so: nobody
  // decided anything, so the trail keeps no decision.
  const decided = outcome.approval.state === 'approved' || outcome.approval.state === 'cancelled';
  if (decided) {
    recordWithoutWaiting(
      deps.store,
      approvalDecidedEvent({ workspaceId: item.workspaceId, now, uuid: deps.randomUUID(), targetId: item.id, decision }),
    );
  }
  if (outcome.approval.state === 'approved') {
    const runId = outcome.run.id;
    deps.setTimer(() => {
      const current = deps.getItem(itemId);
      if (!current?.toolRun || current.toolRun.id !== runId || current.toolRun.status !== 'running') return;
      const completed = completeApprovedRun(current.toolRun);
      deps.updateItem(itemId, { toolRun: completed, approval: current.approval });
      // The tools store would otherwise keep the run as running for ever.
      void deps.store.storeToolRun(completed).catch(() => undefined);
    }, deps.reducedMotion() ? 0 : APPROVED_RUN_DELAY_MS);
  }
  return outcome;
}
