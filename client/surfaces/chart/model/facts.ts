// The store's side of a chart: the conversation's turn records and audit events, read side by side
// once per opening. Either read failing fails the whole, so no tile is drawn from half the facts.
import type { AuditEvent } from '../../../model/audit.ts';
import type { Turn } from '../../../model/turn.ts';

export type ChartFacts =
  | { phase: 'loading' }
  | { phase: 'failed' }
  | { phase: 'ready'; records: Turn[]; events: AuditEvent[] };

export interface ChartFactsSource {
  readConversationUsage(workspaceId: string): Promise<Turn[]>;
  listAuditEvents(filter: { workspaceId: string }): Promise<AuditEvent[]>;
}

export interface ChartFactsModel {
  getSnapshot(): ChartFacts;
  subscribe(listener: () => void): () => void;
  /** Results that arrive afterwards are dropped. */
  dispose(): void;
}

export function loadChartFacts(source: ChartFactsSource, workspaceId: string): ChartFactsModel {
  let state: ChartFacts = { phase: 'loading' };
  let live = true;
  const listeners = new Set<() => void>();
  const settle = (next: ChartFacts) => {
    if (!live) return;
    state = next;
    for (const listener of [...listeners]) listener();
  };
  // A read that throws before handing back a promise fails the same way as one that rejects.
  Promise.all([
    Promise.resolve().then(() => source.readConversationUsage(workspaceId)),
    Promise.resolve().then(() => source.listAuditEvents({ workspaceId })),
  ]).then(
    ([records, events]) => settle({ phase: 'ready', records, events }),
    () => settle({ phase: 'failed' }),
  );
  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    dispose() {
      live = false;
      listeners.clear();
    },
  };
}
