import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Approval, AuditEvent, ToolRun } from '../model/audit.ts';
import { approvalCard, approvalDecidedEvent, auditActionWords, cancelOnSupersession, credentialSourceWords, decideApprovalOnItem, decideToolApproval, egressDigest, inquiryAnsweredEvent, inquiryDismissedEvent, messageRetriedEvent, nicknameEvent, servedReplyEvent, summariseAuditTrail, turnEditedEvent, turnSupersededEvent, type AuditTrail, type Outbox, type ToolItem, type ToolRunStore } from './audit.ts';
import type { ServedModelRecord } from '../model/turn.ts';
import type { StoreAdapter } from '../store/snapshot.ts';

// Every store adapter keeps the trail and the outbox: the type check fails if the two drift apart.
const _adaptersKeepTheContract: StoreAdapter extends Outbox & AuditTrail & ToolRunStore ? true : never = true;

const now = Date.UTC(2025, 2, 5, 9, 30);
const iso = '2025-03-05T09:30:00.000Z';
const base = { workspaceId: 'chat-1', now };

describe('audit events', () => {
  const reply = {
    ...base,
    turnId: 'turn-assistant-abc',
    requestedModel: 'gemini_eu',
    servedModel: null,
    provider: null,
    requestId: 'req-abc',
    redactions: 3,
    contextTrimmed: false,
    inquiriesIssued: 1,
    inquiriesMalformed: 0,
  };

  it.each([
    ['complete', 'assistant-turn-served'],
    ['failed', 'assistant-turn-served'],
    ['refused', 'assistant-turn-served'],
    ['stopped', 'assistant-turn-stopped'],
  ] as const)('a reply ending %s records %s under the reply id', (status, action) => {
    expect(servedReplyEvent({ ...reply, status })).toEqual({
      id: 'audit-turn-assistant-abc',
      workspaceId: 'chat-1',
      actorId: 'local-development-user',
      action,
      targetId: 'turn-assistant-abc',
      timestamp: iso,
      details: {
        status,
        requestedModel: 'gemini_eu',
        servedModel: null,
        provider: null,
        requestId: 'req-abc',
        redactions: 3,
        contextTrimmed: false,
        inquiriesIssued: 1,
        inquiriesMalformed: 0,
      },
    });
  });

  it.each<[string, AuditEvent, Partial<AuditEvent>]>([
    [
      'an answered inquiry names the deciding participant',
      inquiryAnsweredEvent({ ...base, uuid: 'u1', actorId: 'p-1', inquiryId: 'inq-1', disposition: 'accepted' }),
      { id: 'u1', actorId: 'p-1', action: 'inquiry-answered', targetId: 'inq-1', details: { disposition: 'accepted' } },
    ],
    [
      'a dismissed inquiry carries its reason',
      inquiryDismissedEvent({ ...base, uuid: 'u2', actorId: 'p-1', inquiryId: 'inq-1', reason: 'superseded-by-free-text' }),
      { id: 'u2', action: 'inquiry-dismissed', details: { reason: 'superseded-by-free-text' } },
    ],
    [
      'a retry has no details',
      messageRetriedEvent({ ...base, uuid: 'u3', turnId: 'turn-local-1' }),
      { id: 'u3', actorId: 'local-development-user', action: 'message-retried', targetId: 'turn-local-1' },
    ],
    [
      'an edit is keyed by turn and time',
      turnEditedEvent({ ...base, turnId: 't1', previousText: 'old\ntext', requestedModel: 'seek_eu' }),
      { id: `audit-edited-t1-${now}`, action: 'turn-edited', details: { previousText: 'old\ntext', requestedModel: 'seek_eu' } },
    ],
    [
      'a supersession notes an invalidated approval',
      turnSupersededEvent({ ...base, turnId: 't2', supersededBy: 't1', deletionId: 'superseded-t1-1', approvalInvalidated: true }),
      {
        id: `audit-superseded-t2-${now}`,
        targetId: 't2',
        details: { supersededBy: 't1', deletionId: 'superseded-t1-1', approvalInvalidated: true },
      },
    ],
    [
      'a supersession without an approval leaves the flag out',
      turnSupersededEvent({ ...base, turnId: 't2', supersededBy: 't1', deletionId: 'd', approvalInvalidated: false }),
      { details: { supersededBy: 't1', deletionId: 'd' } },
    ],
    [
      'an approval decision',
      approvalDecidedEvent({ ...base, uuid: 'u4', targetId: 'item-1', decision: 'cancel' }),
      { id: 'u4', action: 'approval-decided', targetId: 'item-1', details: { decision: 'cancel' } },
    ],
    [
      'a nickname set',
      nicknameEvent({ ...base, uuid: 'u5', participantId: 'p-1', canonicalName: 'Mara Lindqvist', nickname: 'Mara' }),
      { action: 'nickname-set', targetId: 'p-1', details: { canonicalName: 'Mara Lindqvist', nickname: 'Mara' } },
    ],
    [
      'a blank nickname is a cleared one',
      nicknameEvent({ ...base, uuid: 'u6', participantId: 'p-1', canonicalName: 'Mara Lindqvist', nickname: '  ' }),
      { action: 'nickname-cleared', details: { canonicalName: 'Mara Lindqvist', nickname: null } },
    ],
  ])('%s', (_name, event, expected) => {
    expect(event).toMatchObject({ workspaceId: 'chat-1', timestamp: iso, ...expected });
    if (!('details' in expected)) expect(event).not.toHaveProperty('details');
  });
});

describe('how the chart words the trail', () => {
  it.each([
    ['nickname-set', 'a nickname was set'],
    ['nickname-cleared', 'a nickname was cleared'],
    ['approval-decided', 'an approval was decided'],
    ['evidence-opened', 'evidence was opened'],
    ['message-retried', 'a message was retried'],
    ['conversation-object-deleted', 'something was deleted'],
    ['conversation-object-restored', 'something was restored'],
    ['inquiry-answered', 'a question was answered'],
    ['inquiry-dismissed', 'a question was dismissed'],
    ['assistant-turn-served', 'assistant turn served'],
    ['turn-superseded', 'turn superseded'],
    ['', 'recorded'],
  ])('%s reads %s', (action, words) => {
    expect(auditActionWords(action)).toBe(words);
  });

  const event = (timestamp: string, action = 'message-retried'): AuditEvent => ({
    id: 'e',
    workspaceId: 'chat-1',
    actorId: 'x',
    action,
    targetId: 't',
    timestamp,
  });

  it.each([
    [[], { count: 0, latestWords: null, latestAt: null, fallback: 'nothing recorded yet' }],
    [[event(iso), event('2020-01-01T00:00:00Z', 'turn-edited')], { count: 2, latestWords: 'a message was retried', latestAt: iso, fallback: null }],
    [[event('not a time')], { count: 1, latestWords: 'a message was retried', latestAt: null, fallback: 'audit trail kept' }],
  ])('summarises %j', (events, summary) => {
    expect(summariseAuditTrail(events)).toEqual(summary);
  });

  it('words each credential source', () => {
    expect(['server-env', 'caller-supplied', 'local-config'].map((s) => credentialSourceWords(s as 'server-env'))).toEqual([
      "this deployment's key",
      'a key you supplied',
      'a locally configured key',
    ]);
  });

  it('counts every served reply as a call, grouped by route, most calls first', () => {
    const served = (provider: string, servedModel: string, credentialSource?: ServedModelRecord['credentialSource']) => ({
      servedModel: { modelId: 'gemini_eu', servedModel, provider, receivedAt: iso, ...(credentialSource ? { credentialSource } : {}) },
    });
    const digest = egressDigest([
      served('eden', 'gemini-2.5', 'server-env'),
      {},
      served('eden', 'claude', 'server-env'),
      served('eden', 'claude', 'server-env'),
      served('eden', 'gemini-2.5'),
      served('eden', 'gemini-2.5', 'server-env'),
      served('eden', 'claude', 'server-env'),
    ]);
    expect(digest).toEqual({
      calls: 6,
      routes: [
        { provider: 'eden', servedModel: 'claude', credentialSource: 'server-env', calls: 3 },
        { provider: 'eden', servedModel: 'gemini-2.5', credentialSource: 'server-env', calls: 2 },
        { provider: 'eden', servedModel: 'gemini-2.5', credentialSource: null, calls: 1 },
      ],
    });
  });
});

describe('tool approvals', () => {
  const run: ToolRun = {
    id: 'run-1',
    workspaceId: 'chat-1',
    toolId: 'visit-brief',
    status: 'approval-required',
    purpose: 'Prepare a visit brief',
    sanitizedArguments: { visit: 'next' },
    argumentHash: 'hash-a',
    approvalId: 'appr-1',
  };
  const approval: Approval = {
    id: 'appr-1',
    toolRunId: 'run-1',
    actionHash: 'hash-a',
    targetLabel: 'Visit brief',
    reversible: true,
    expiresAt: new Date(now + 60_000).toISOString(),
    state: 'pending',
  };

  it.each([
    ['changed arguments invalidate even a refusal', { actionHash: 'hash-b' }, 'cancel', 'approval-required', 'invalidated'],
    ['changed arguments come before expiry', { actionHash: 'hash-b', expiresAt: iso }, 'approve', 'approval-required', 'invalidated'],
    ['an approval expiring now has expired', { expiresAt: iso }, 'approve', 'approval-required', 'expired'],
    ['an unreadable expiry counts as expired', { expiresAt: 'soon' }, 'approve', 'approval-required', 'expired'],
    ['"Not now" cancels', {}, 'cancel', 'cancelled', 'cancelled'],
    ['"Approve once" starts the run', {}, 'approve', 'running', 'approved'],
  ] as const)('%s', (_name, change, decision, runStatus, approvalState) => {
    const outcome = decideToolApproval(run, { ...approval, ...change }, decision, now);
    expect([outcome?.run.status, outcome?.approval.state]).toEqual([runStatus, approvalState]);
  });

  it('a run no longer awaiting approval is not decided again', () => {
    expect(decideToolApproval({ ...run, status: 'running' }, approval, 'approve', now)).toBeNull();
  });

  it('the card shows the purpose and whether it can be undone', () => {
    expect(approvalCard(run, approval)).toEqual({ title: 'Approval required: Prepare a visit brief', line: 'Prepare a visit brief · reversible' });
    expect(approvalCard(run, { reversible: false }).line).toBe('Prepare a visit brief · cannot be undone');
  });

  it('a waiting run is cancelled on supersession and its pending approval invalidated', () => {
    expect(cancelOnSupersession(run, approval)).toEqual({
      run: { ...run, status: 'cancelled' },
      approval: { ...approval, state: 'invalidated' },
      approvalInvalidated: true,
    });
    expect(cancelOnSupersession(run, { ...approval, state: 'expired' })?.approvalInvalidated).toBe(false);
    expect(cancelOnSupersession({ ...run, status: 'complete' }, approval)).toBeNull();
  });

  describe('on an item', () => {
    afterEach(() => vi.useRealTimers());

    function setup(reducedMotion = false) {
      vi.useFakeTimers();
      let item: ToolItem = { id: 'item-1', workspaceId: 'chat-1', toolRun: run, approval };
      const stored: ToolRun[] = [];
      const events: AuditEvent[] = [];
      const deps = {
        getItem: (id: string) => (id === item.id ? item : null),
        updateItem: (_id: string, patch: Pick<ToolItem, 'toolRun' | 'approval'>) => {
          item = { ...item, ...patch };
        },
        store: {
          storeToolRun: async (r: ToolRun) => void stored.push(r),
          recordAuditEvent: async (e: AuditEvent) => void events.push(e),
        },
        now: () => now,
        randomUUID: () => 'uuid-9',
        reducedMotion: () => reducedMotion,
        setTimer: (callback: () => void, delay: number) => void setTimeout(callback, delay),
      };
      return { deps, stored, events, current: () => item, replace: (next: ToolItem) => (item = next) };
    }

    it('an approved run is stored and audited, then completes locally 480 ms later', async () => {
      const { deps, stored, events, current } = setup();
      decideApprovalOnItem(deps, 'item-1', 'approve');
      await vi.advanceTimersByTimeAsync(0);
      expect(current().toolRun?.status).toBe('running');
      expect(current().approval?.state).toBe('approved');
      expect(events).toEqual([expect.objectContaining({ id: 'uuid-9', action: 'approval-decided', targetId: 'item-1', details: { decision: 'approve' } })]);
      await vi.advanceTimersByTimeAsync(479);
      expect(current().toolRun?.status).toBe('running');
      await vi.advanceTimersByTimeAsync(1);
      expect(current().toolRun).toMatchObject({ status: 'complete', resultSummary: 'Synthetic visit brief prepared locally.' });
      expect(stored.map((r) => r.status)).toEqual(['running', 'complete']);
    });

    it('with reduced motion the run completes at once', async () => {
      const { deps, current } = setup(true);
      decideApprovalOnItem(deps, 'item-1', 'approve');
      await vi.advanceTimersByTimeAsync(0);
      expect(current().toolRun?.status).toBe('complete');
    });

    it('a run that stopped running meanwhile is left alone', async () => {
      const { deps, current, replace } = setup();
      decideApprovalOnItem(deps, 'item-1', 'approve');
      replace({ ...current(), toolRun: { ...run, status: 'cancelled' } });
      await vi.advanceTimersByTimeAsync(480);
      expect(current().toolRun?.status).toBe('cancelled');
    });

    it.each([
      ['lapsed before the press', { expiresAt: iso }, 'expired'],
      ['whose arguments changed', { actionHash: 'hash-b' }, 'invalidated'],
    ] as const)('a press on an approval %s shows it so and records no decision', async (_name, change, state) => {
      const { deps, events, current, replace } = setup();
      replace({ ...current(), approval: { ...approval, ...change } });
      expect(decideApprovalOnItem(deps, 'item-1', 'approve')?.approval.state).toBe(state);
      await vi.advanceTimersByTimeAsync(1000);
      expect([current().toolRun?.status, current().approval?.state]).toEqual(['approval-required', state]);
      expect(events).toEqual([]);
      // Pressed again, the card that now says so takes nothing.
      expect(decideApprovalOnItem(deps, 'item-1', 'cancel')).toBeNull();
      expect(events).toEqual([]);
    });

    it('a refusal stores the cancelled run and schedules nothing', async () => {
      const { deps, stored, current } = setup();
      decideApprovalOnItem(deps, 'item-1', 'cancel');
      await vi.advanceTimersByTimeAsync(1000);
      expect(current().toolRun?.status).toBe('cancelled');
      expect(stored.map((r) => r.status)).toEqual(['cancelled']);
      expect(decideApprovalOnItem(deps, 'item-1', 'approve')).toBeNull();
    });
  });
});
