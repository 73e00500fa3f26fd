// Temporary conversations are never written down and never handed back: every snapshot is
// stripped of them before a save and before the main window sees it.
import { isTemporaryConversation as isTemporaryWorkspaceId } from '../model/workspace-ids.ts';
import { isTemporaryWorkspace, type Workspace } from '../model/workspace.ts';
import type { SnapshotInput } from './snapshot.ts';

const FALLBACK_WORKSPACE_ID = 'default';

/**
 * The open workspace of a stored snapshot may not be a temporary one: it moves to the first kept
 * workspace, else the first of all, else "default".
 */
export function settledActiveWorkspaceId(activeWorkspaceId: string, workspaces: readonly Workspace[]): string {
  if (!isTemporaryWorkspaceId(activeWorkspaceId)) return activeWorkspaceId;
  const kept = workspaces.find((workspace) => !isTemporaryWorkspace(workspace));
  return kept?.id ?? workspaces[0]?.id ?? FALLBACK_WORKSPACE_ID;
}

export function stripTemporary<T extends SnapshotInput>(snapshot: T): T {
  const temporaryIds = new Set<string>();
  for (const workspace of snapshot.workspaces) if (isTemporaryWorkspace(workspace)) temporaryIds.add(workspace.id);
  const isTemporary = (id: string) => temporaryIds.has(id) || isTemporaryWorkspaceId(id);
  const workspaces = snapshot.workspaces.filter((workspace) => !temporaryIds.has(workspace.id));
  const items = snapshot.items.filter((item) => !isTemporary(item.workspaceId));
  const activeWorkspaceId = isTemporary(snapshot.activeWorkspaceId)
    ? (workspaces[0]?.id ?? FALLBACK_WORKSPACE_ID)
    : snapshot.activeWorkspaceId;
  return { ...snapshot, workspaces, items, activeWorkspaceId };
}
