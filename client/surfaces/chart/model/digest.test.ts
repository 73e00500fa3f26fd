import { describe, expect, it } from 'vitest';
import type { AuditEvent } from '../../../model/audit.ts';
import type { Turn, Usage } from '../../../model/turn.ts';
import type { VerevuruzItem, Workspace } from '../../../model/workspace.ts';
import { conversationDigest, type ConversationFacts } from './digest.ts';
import { activityHistogram } from './histogram.ts';
import { formatMoney } from './money.ts';
import { chartSections } from './tiles.ts';
import { credentialPhrase, egressLines, recordsLines, rolesLine, sinceLine } from './texts.ts';

const workspace: Workspace = { id: 'chat-a', name: 'Knee follow-up', color: '#64748b', kind: 'conversation' };

function item(id: string, role: 'patient' | 'assistant' | undefined, text: string, createdAt: string, extra: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return {
    id,
    workspaceId: 'chat-a',
    type: 'text',
    name: '',
    title: '',
    content: text,
    description: '',
    createdAt,
    turnId: id,
    authorRole: role,
    blocks: [{ id: `${id}-text-0`, type: 'text', text }],
    ...extra,
  };
}

function reply(id: string, sequence: number, usage?: Usage, served?: Partial<NonNullable<Turn['servedModel']>>): Turn {
  return {
    id,
    workspaceId: 'chat-a',
    authorId: 'assistant',
    authorRole: 'assistant',
    parentTurnId: null,
    sequence,
    lifecycle: 'stored',
    createdAt: `2027-01-02T0${sequence}:00:00.000Z`,
    blocks: [],
    ...(usage ? { usage } : {}),
    ...(served ? { servedModel: { modelId: 'gemini_eu', servedModel: 'vertex/gemini-3.5-flash', provider: 'vertex', receivedAt: '2027-01-02T00:00:00.000Z', ...served } } : {}),
  };
}

const items = [
  item('t1', 'patient', 'My knee hurts when I climb stairs.', '2027-01-01T09:00:00.000Z'),
  item('t2', 'assistant', 'How long has it been hurting?', '2027-01-01T09:00:05.000Z', { requestedModelId: 'seek_eu' }),
  item('t3', 'patient', 'Two weeks.', '2027-01-02T10:00:00.000Z'),
  item('t4', 'assistant', 'Any swelling?', '2027-01-02T10:00:04.000Z', { requestedModelId: 'claude_eu', sequence: 4 }),
  // Not turns of the chart: a draft, a parked widget, a template, a card of another board.
  item('d1', 'patient', 'unsent', '2027-01-02T10:01:00.000Z', { lifecycle: 'draft' }),
  item('w1', undefined, '', '2027-01-02T10:01:00.000Z', { type: 'widget', turnId: undefined, isIdle: true }),
  item('x1', 'patient', 'template', '2027-01-02T10:01:00.000Z', { isTemplate: true }),
  item('o1', 'patient', 'elsewhere', '2027-01-02T10:01:00.000Z', { workspaceId: 'chat-b' }),
];

const facts = (over: Partial<ConversationFacts> = {}): ConversationFacts => ({
  workspace,
  items,
  records: [],
  events: [],
  composerModel: null,
  storeState: 'development',
  ...over,
});

describe('the conversation digest', () => {
  it('counts the turns by role, leaving out drafts, parked items, templates and other workspaces', () => {
    const digest = conversationDigest(facts());
    expect(digest.turns.total).toBe(4);
    expect(digest.turns.byRole).toEqual({ patient: 2, clinician: 0, assistant: 2, system: 0 });
    expect(rolesLine(digest.turns.byRole)).toBe('2 patient · 2 AI assistant');
    expect(digest.turns.first).toBe('2027-01-01T09:00:00.000Z');
    expect(digest.turns.last).toBe('2027-01-02T10:00:04.000Z');
    // An item without a role is the user's when it is marked R, else the assistant's.
    const legacy = conversationDigest(facts({ items: [item('l1', undefined, 'hi', '2027-01-01T00:00:00Z', { assignedTo: 'R' }), item('l2', undefined, 'yo', '2027-01-01T00:00:00Z')] }));
    expect(legacy.turns.byRole).toMatchObject({ patient: 1, assistant: 1 });
  });

  it('without usage records estimates a quarter token per character, marks it "~" and shows no usage tile', () => {
    const digest = conversationDigest(facts());
    const chars = (text: string) => Math.ceil(text.length / 4);
    expect(digest.spend.basis).toEqual({
      inputTokens: chars('My knee hurts when I climb stairs.') + chars('Two weeks.'),
      outputTokens: chars('How long has it been hurting?') + chars('Any swelling?'),
      estimated: true,
    });
    expect(digest.spend.measuredCost).toBeNull();
    // Cheapest first for this basis: a reply-heavy one makes the cheaper output rate count more.
    expect(digest.spend.estimates.map((e) => e.modelId)).toEqual(['seek_eu_lite', 'seek_eu', 'gemini_eu', 'claude_eu']);
    const { inputTokens, outputTokens } = digest.spend.basis;
    expect(digest.spend.estimates[3]?.usd).toBeCloseTo((inputTokens / 1e6) * 3 + (outputTokens / 1e6) * 15, 12);
    // The requested model is the latest reply's when the composer has none.
    expect(digest.model.requested).toBe('claude_eu');
    const tiles = chartSections(digest).flatMap((section) => section.tiles.map((tile) => tile.id));
    expect(tiles).toEqual(['vitals', 'spend', 'model', 'store', 'records', 'egress', 'actions']);
  });

  it('two replies, one measured: sums what was reported and counts 1 of 2 replies measured', () => {
    const records = [reply('r1', 2, { inputTokens: 1200, outputTokens: 300, costUsd: 0.0021 }, { credentialSource: 'server-env' }), reply('r2', 4, undefined, { servedModel: 'amazon/anthropic.claude-sonnet-5', provider: 'amazon', modelId: 'claude_eu' })];
    const digest = conversationDigest(facts({ records, composerModel: 'eden-quick' }));
    expect(digest.usage).toEqual({ records: 2, inputTokens: 1200, outputTokens: 300, costUsd: 0.0021, measured: 1, unmeasured: 1 });
    expect(digest.spend.basis).toEqual({ inputTokens: 1200, outputTokens: 300, estimated: false });
    expect(digest.model).toMatchObject({ requested: 'seek_eu_lite', served: { servedModel: 'amazon/anthropic.claude-sonnet-5' } });
    expect(digest.egress.calls).toBe(2);
    expect(credentialPhrase(digest.egress.routes)).toBe("on this deployment's key (some not recorded)");
    expect(chartSections(digest)[0]?.tiles.map((tile) => tile.id)).toEqual(['vitals', 'spend', 'model', 'usage']);
  });

  it('groups egress routes by provider, served model and credential, most calls first', () => {
    const records = [
      reply('r1', 1, undefined, { credentialSource: 'caller-supplied' }),
      reply('r2', 2, undefined, { servedModel: 'qwen/deepseek-v4-pro', provider: 'qwen', credentialSource: 'local-config' }),
      reply('r3', 3, undefined, { servedModel: 'qwen/deepseek-v4-pro', provider: 'qwen', credentialSource: 'local-config' }),
      reply('r4', 4),
    ];
    const digest = conversationDigest(facts({ records }));
    expect(digest.egress).toEqual({
      calls: 3,
      routes: [
        { provider: 'qwen', servedModel: 'qwen/deepseek-v4-pro', credentialSource: 'local-config', calls: 2 },
        { provider: 'vertex', servedModel: 'vertex/gemini-3.5-flash', credentialSource: 'caller-supplied', calls: 1 },
      ],
    });
    expect(egressLines(digest.egress.routes)).toEqual([
      'qwen/deepseek-v4-pro',
      'via qwen · vertex · on a locally configured key and a key you supplied. Text is processed for common identifiers; attachments and filenames may still identify someone.',
    ]);
    expect(credentialPhrase([{ credentialSource: null }])).toBe('credential not recorded');
    expect(egressLines([])).toEqual(['No completed AI replies recorded', 'This does not confirm that no request was attempted.']);
  });

  it('names the latest audit action and its time, or says nothing was recorded', () => {
    const now = new Date(2027, 0, 2, 12, 0);
    const at = (day: number, h: number, m: number) => new Date(2027, 0, day, h, m).toISOString();
    const event = (action: string, timestamp: string): AuditEvent => ({ id: action, workspaceId: 'chat-a', actorId: 'u', action, targetId: 't', timestamp });
    const digest = conversationDigest(facts({ events: [event('inquiry-answered', at(2, 9, 5)), event('message-retried', at(1, 8, 0))] }));
    expect(digest.storage).toEqual({ state: 'development', events: 2, latest: { action: 'inquiry-answered', timestamp: at(2, 9, 5) } });
    expect.soft(recordsLines(digest.storage.latest, 'conversation', now)).toEqual(['a question was answered', 'today at 09:05']);
    expect.soft(recordsLines({ action: 'assistant-turn-served', timestamp: at(1, 18, 40) }, 'conversation', now)).toEqual(['assistant turn served', 'yesterday at 18:40']);
    expect.soft(recordsLines({ action: '', timestamp: 'soon' }, 'conversation', now)).toEqual(['recorded', 'audit trail kept']);
    expect.soft(recordsLines({ action: 'turn-edited', timestamp: at(-3, 7, 0) }, 'conversation', now)).toEqual(['turn edited', 'Dec 28 at 07:00']);
    expect.soft(recordsLines(null, 'conversation', now)).toEqual(['nothing recorded yet', 'actions on this conversation land here']);
    expect.soft(sinceLine(at(1, 9, 0), at(2, 10, 0), now)).toBe('since Jan 1 · last today');
  });

  it('collects the media of the turns and shows the media tile only with some', () => {
    const media = { id: 'm1', type: 'image' as const, url: 'blob:x', name: 'knee.jpg', detail: '', origin: 'local' as const };
    const withMedia = [...items, item('t5', 'patient', '', '2027-01-02T11:00:00Z', { blocks: [{ id: 'b', type: 'media', media }] })];
    const digest = conversationDigest(facts({ items: withMedia }));
    expect(digest.media).toEqual([media]);
    expect(chartSections(digest).map((section) => section.heading)).toEqual(['activity', 'content', 'storage & AI sharing', 'manage']);
  });
});

describe('the activity histogram', () => {
  const day = (n: number) => new Date(Date.UTC(2026, 0, 1) + n * 86_400_000).toISOString();
  it.each([
    ['nothing: one empty bin', [], [0]],
    ['unreadable times are left out', ['not a date', undefined], [0]],
    ['one day', [day(0), day(0)], [2]],
    ['three days, one bin a day', [day(0), day(2), day(2)], [1, 0, 2]],
    ['thirty days keep day bins', [day(0), day(29)], [1, ...new Array<number>(28).fill(0), 1]],
  ])('%s', (_name, times, bins) => {
    expect(activityHistogram(times).bins).toEqual(bins);
  });

  it('90 days are drawn as 30 bins of 3 days', () => {
    const histogram = activityHistogram([day(0), day(2), day(3), day(89)]);
    expect(histogram.bins).toHaveLength(30);
    expect(histogram.binMs).toBe(3 * 86_400_000);
    expect(histogram.bins[0]).toBe(2);
    expect(histogram.bins[1]).toBe(1);
    expect(histogram.bins[29]).toBe(1);
  });
});

describe('money', () => {
  it.each([
    [0, '$0'],
    [0.0012345, '$0.0012'],
    [0.000004567, '$0.0000046'],
    [0.0099, '$0.0099'],
    [0.01, '$0.010'],
    [0.12345, '$0.123'],
    [1, '$1.00'],
    [12.345, '$12.35'],
    [Number.NaN, '—'],
    [null, '—'],
  ])('%s reads %s', (value, text) => {
    expect(formatMoney(value)).toBe(text);
  });
});
