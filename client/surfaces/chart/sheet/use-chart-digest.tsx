// The digest the open chart draws: the board's items and the conversation's record, the store's
// records read once per opening, the composer's model and the store's state, kept current as the
// board changes under the sheet.
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { temporaryConversationWorkspace } from '../../../boards/workspace.ts';
import { isTemporaryConversation } from '../../../model/workspace-ids.ts';
import { isLibraryBoard } from '../../../boards/workspace.ts';
import { STORE_DATABASE_NAME } from '../../../store/snapshot.ts';
import { useServices, useWorkspaceSession } from '../../services/index.ts';
import { conversationDigest, type ConversationDigest } from '../model/digest.ts';
import { loadChartFacts, type ChartFacts, type ChartFactsModel } from '../model/facts.ts';

export type ChartView =
  | { state: 'loading' | 'failed'; name: string }
  /** A workspace the chart has no digest for: gone, or a library board. */
  | { state: 'absent' }
  | { state: 'ready'; name: string; digest: ConversationDigest; database: string };

const loading: ChartFacts = { phase: 'loading' };

export function useChartView(workspaceId: string): ChartView {
  const session = useWorkspaceSession();
  const { store } = useServices();
  const { board, replies, policy } = session;
  const boardState = useSyncExternalStore(board.subscribe, board.getSnapshot);
  const models = useSyncExternalStore(replies.subscribe, () => replies.getSnapshot().models);
  const { workspaces, items } = boardState;
  const workspace = workspaces.find((entry) => entry.id === workspaceId) ?? (isTemporaryConversation(workspaceId) ? temporaryConversationWorkspace() : null);
  const conversation = workspace && !isLibraryBoard(workspace) ? workspace : null;
  const storeState = useSyncExternalStore(
    (listener) => store.subscribeSaveStatus(policy, listener),
    () => store.readSaveStatusFor(policy, workspaceId, workspaces),
  );

  // One reading per opening (the sheet mounts this per workspace); the adapter is the one the
  // conversation's turns and events were written through.
  const [model, setModel] = useState<ChartFactsModel | null>(null);
  const present = conversation !== null;
  useEffect(() => {
    if (!present) return;
    const adapter = store.storeFor(policy, workspaceId, board.getSnapshot().workspaces);
    const next = loadChartFacts(adapter, workspaceId);
    setModel(next);
    return () => next.dispose();
  }, [present, store, policy, workspaceId, board]);
  const facts = useSyncExternalStore(
    (listener) => model?.subscribe(listener) ?? (() => undefined),
    () => model?.getSnapshot() ?? loading,
  );

  const composerModel = models[workspaceId] ?? null;
  const digest = useMemo(() => {
    if (!conversation || facts.phase !== 'ready') return null;
    return conversationDigest({ workspace: conversation, items, records: facts.records, events: facts.events, composerModel, storeState });
  }, [conversation, items, facts, composerModel, storeState]);

  if (!conversation) return { state: 'absent' };
  if (facts.phase !== 'ready' || !digest) return { state: facts.phase === 'failed' ? 'failed' : 'loading', name: conversation.name };
  return { state: 'ready', name: conversation.name, digest, database: STORE_DATABASE_NAME };
}
