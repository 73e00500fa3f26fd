// The board and item records: workspaces (conversations and library boards) and the items on them.
// Conversation items also carry the fields of their turn, written together with the turn record.
import type { Approval, ToolRun } from './audit.ts';
import type { MediaRef } from './media.ts';
import type { Participant } from './participant.ts';
import type { AuthorRole, Block, Generation, TurnLifecycle } from './turn.ts';
import type { WidgetFields } from './widget-fields.ts';
import { isTemporaryConversation } from './workspace-ids.ts';

export type WorkspaceKind = 'board' | 'conversation';

export type GroupingMode = 'status' | 'type' | 'date' | 'feeling';
export type ViewerMode = 'pemby' | 'dr';

export interface LibraryChrome {
  groupingMode: GroupingMode;
  labelOverrides: Record<string, string>;
  viewerMode: ViewerMode;
}

export interface PatientContext {
  patientId: string;
  encounterId: string;
  patientParticipantId: string;
  synthetic: boolean;
}

export interface Workspace {
  id: string;
  name: string;
  description?: string;
  color: string;
  kind?: WorkspaceKind;
  /** Only the temporary conversation; never persisted. */
  ephemeral?: boolean;
  library?: LibraryChrome;
  patientContext?: PatientContext;
  participants?: Participant[];
}

export type ItemType = 'text' | 'image' | 'video' | 'link' | 'file' | 'widget';
export type FeelingTag = 'mood' | 'energy' | 'focus' | 'meds' | 'sleep' | 'sensory' | 'win' | 'question';
export type ItemStatus = 'noted' | 'to-discuss' | 'tracking' | 'resolved';
export type ItemPriority = 'gentle' | 'notable' | 'pressing' | 'urgent';
export type Reaction = 'R' | 'DR';
export type ItemSource = 'manual' | 'support-link';
export type TemplateKind = 'note' | 'list' | 'link' | 'image' | 'quote';

export interface EvidenceLocator {
  id: string;
  page?: number;
  bbox?: { left: number; top: number; width: number; height: number };
}

export interface EvidenceSource {
  id: string;
  name?: string;
  lifecycle: string;
  mediaType: string;
  locators: EvidenceLocator[];
}

export interface VerevuruzItem extends WidgetFields {
  id: string;
  workspaceId: string;
  type: ItemType;
  name: string;
  title: string;
  content: string;
  description: string;
  tags?: FeelingTag[];
  status?: ItemStatus;
  priority?: ItemPriority;
  feeling?: number;
  source?: ItemSource;
  reportedBy?: string;
  notes?: string;
  assignedTo?: Reaction | null;
  createdAt: string;
  deletedAt?: string;
  previousWorkspaceId?: string;
  color?: string;
  zIndex?: number;
  colIndex?: number;
  width?: number;
  height?: number;
  stackParentId?: string;
  isIdle?: boolean;
  isTemplate?: boolean;
  templateKind?: TemplateKind | string;
  attachment?: MediaRef;
  videoId?: string;
  videoTitle?: string;
  channel?: string;
  views?: string;
  publishedAt?: string;
  duration?: string;
  url?: string;
  linkTitle?: string;
  linkSiteName?: string;
  linkImage?: string;
  evidenceSource?: EvidenceSource;
  toolRun?: ToolRun;
  approval?: Approval;
  // Turn fields of a conversation item, written together with the turn record.
  turnId?: string;
  sequence?: number;
  lifecycle?: TurnLifecycle;
  actorId?: string;
  authorRole?: AuthorRole;
  parentTurnId?: string | null;
  generation?: Generation;
  requestedModelId?: string;
  blocks?: Block[];
  editedAt?: string;
}

/** Temporary by id, or by the `ephemeral` mark on its record. */
export function isTemporaryWorkspace(workspace: Pick<Workspace, 'id' | 'ephemeral'>): boolean {
  return isTemporaryConversation(workspace.id) || workspace.ephemeral === true;
}

/** The item's media in block order, else its single attachment; the first is the lead media. */
export function itemMedia(item: Pick<VerevuruzItem, 'blocks' | 'attachment'>): MediaRef[] {
  const fromBlocks: MediaRef[] = [];
  for (const block of item.blocks ?? []) if (block.type === 'media') fromBlocks.push(block.media);
  if (fromBlocks.length > 0) return fromBlocks;
  return item.attachment ? [item.attachment] : [];
}
