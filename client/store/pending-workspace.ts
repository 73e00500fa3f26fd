// Stand-in until client/boards/workspace.ts (owned by the board model) lands; only the fields the
// store reads or writes itself.
import type { Block, Generation, TurnLifecycle, AuthorRole } from './pending-turn';

export interface MediaRef {
  id: string;
  type: 'image' | 'file' | 'link' | 'video';
  url: string;
  name: string;
  detail: string;
  origin: 'local' | 'library';
  [field: string]: unknown;
}

export interface Workspace {
  id: string;
  name: string;
  description?: string;
  color: string;
  kind?: 'board' | 'conversation';
  ephemeral?: boolean;
  [field: string]: unknown;
}

export interface VerevuruzItem {
  id: string;
  workspaceId: string;
  type: string;
  turnId?: string;
  actorId?: string;
  authorRole?: AuthorRole;
  sequence?: number;
  parentTurnId?: string | null;
  lifecycle?: TurnLifecycle;
  generation?: Generation;
  createdAt?: string;
  requestedModelId?: string;
  blocks?: Block[];
  attachment?: MediaRef;
  previousWorkspaceId?: string;
  [field: string]: unknown;
}
