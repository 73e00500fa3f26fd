// The digest the open chart draws, of a conversation or a library board: the board's items and
// the workspace's record, the store's records read once per opening, the composer's model and the
// store's state, kept current as the board changes under the sheet.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { temporaryConversationWorkspace } from '../../../boards/workspace.ts';
import { isTemporaryConversation } from '../../../model/workspace-ids.ts';
import { isLibraryBoard, libraryBoardDisplayName } from '../../../boards/workspace.ts';
import { STORE_DATABASE_NAME } from '../../../store/snapshot.ts';
import { useServices, useWorkspaceSession } from '../../services/index.ts';
import { boardDigest } from '../model/board-digest.ts';
import { conversationDigest } from '../model/digest.ts';
import type { ChartDigest } from '../model/tiles.ts';
import { loadChartFacts, type ChartFacts, type ChartFactsModel } from '../model/facts.ts';

export type ChartScope = 'conversation' | 'board';

export type ChartView =
  | { state: 'loading' | 'failed'; scope: ChartScope; name: string }
  /** A workspace that is no longer there. */
  | { state: 'absent' }
  | { state: 'ready'; scope: ChartScope; name: string; digest: ChartDigest; database: string };

const loading: ChartFacts = { phase: 'loading' };

export function useChartView(workspaceId: string): ChartView {
  const session = useWorkspaceSession();
  const { store } = useServices();
  const { board, replies, policy } = session;
  const boardState = useSyncExternalStore(board.subscribe, board.getSnapshot);
  const models = useSyncExternalStore(replies.subscribe, () => replies.getSnapshot().models);
  const replying = useSyncExternalStore(replies.subscribe, () => replies.getSnapshot().activeConversationIds.includes(workspaceId));
  const { workspaces, items } = boardState;
  const workspace = workspaces.find((entry) => entry.id === workspaceId) ?? (isTemporaryConversation(workspaceId) ? temporaryConversationWorkspace() : null);
  const scope: ChartScope = workspace && isLibraryBoard(workspace) ? 'board' : 'conversation';
  const subscribeStatus = useCallback((listener: () => void) => store.subscribeSaveStatus(policy, listener), [store, policy]);
  const storeState = useSyncExternalStore(subscribeStatus, () => store.readSaveStatusFor(policy, workspaceId, workspaces));

  // Read at opening, and again whenever a reply of the conversation starts or ends (a reply's
  // final record is written before it counts as ended). The adapter is the one the conversation's
  // turns and events were written through.
  const [model, setModel] = useState<ChartFactsModel | null>(null);
  const present = workspace !== null;
  useEffect(() => {
    if (!present) return;
    const adapter = store.storeFor(policy, workspaceId, board.getSnapshot().workspaces);
    const next = loadChartFacts(adapter, workspaceId);
    setModel(next);
    return () => next.dispose();
  }, [present, store, policy, workspaceId, board, replying]);
  const subscribeFacts = useCallback((listener: () => void) => model?.subscribe(listener) ?? (() => undefined), [model]);
  const read = useSyncExternalStore(subscribeFacts, () => model?.getSnapshot() ?? loading);
  // While a later reading is under way the earlier one stays on screen rather than flashing away.
  const shown = useRef<ChartFacts>(loading);
  if (read.phase !== 'loading' || shown.current.phase !== 'ready') shown.current = read;
  const facts = shown.current;

  const composerModel = models[workspaceId] ?? null;
  const digest = useMemo((): ChartDigest | null => {
    if (!workspace || facts.phase !== 'ready') return null;
    if (scope === 'board') return boardDigest({ board: workspace, workspaces, items, events: facts.events, storeState });
    return conversationDigest({ workspace, items, records: facts.records, events: facts.events, composerModel, storeState });
  }, [workspace, scope, workspaces, items, facts, composerModel, storeState]);

  if (!workspace) return { state: 'absent' };
  const name = scope === 'board' ? libraryBoardDisplayName(workspace) : workspace.name;
  if (facts.phase !== 'ready' || !digest) return { state: facts.phase === 'failed' ? 'failed' : 'loading', scope, name };
  return { state: 'ready', scope, name, digest, database: STORE_DATABASE_NAME };
}
