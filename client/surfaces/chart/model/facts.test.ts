import { describe, expect, it } from 'vitest';
import type { AuditEvent } from '../../../model/audit.ts';
import type { Turn } from '../../../model/turn.ts';
import { loadChartFacts, type ChartFactsSource } from './facts.ts';

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
const ok = <T>(value: T) => () => Promise.resolve(value);

describe('the chart facts', () => {
  it.each([
    ['both reads succeed: ready with both', ok<Turn[]>([]), ok<AuditEvent[]>([]), 'ready'],
    ['the usage read rejects: failed, nothing half-read', () => Promise.reject(new Error('IndexedDB request failed')), ok<AuditEvent[]>([]), 'failed'],
    ['the audit read throws before it can answer: failed', ok<Turn[]>([]), () => {
      throw new Error('IndexedDB unavailable');
    }, 'failed'],
  ] as const)('%s', async (_name, usage, audit, phase) => {
    const source = { readConversationUsage: usage, listAuditEvents: audit } as ChartFactsSource;
    const facts = loadChartFacts(source, 'chat-a');
    expect(facts.getSnapshot().phase).toBe('loading');
    let heard = 0;
    facts.subscribe(() => (heard += 1));
    await settled();
    expect(facts.getSnapshot().phase).toBe(phase);
    expect(heard).toBe(1);
  });

  it('a reading disposed of before it finishes changes nothing afterwards', async () => {
    let answer: (turns: Turn[]) => void = () => undefined;
    const facts = loadChartFacts({ readConversationUsage: () => new Promise((resolve) => (answer = resolve)), listAuditEvents: ok<AuditEvent[]>([]) }, 'chat-a');
    let heard = 0;
    facts.subscribe(() => (heard += 1));
    facts.dispose();
    answer([]);
    await settled();
    expect(facts.getSnapshot().phase).toBe('loading');
    expect(heard).toBe(0);
  });
});
