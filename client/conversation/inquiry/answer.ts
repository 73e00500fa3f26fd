// The answer surface's single entry point, and the supersession of pending inquiries by a new
// message. Both work on the board items and the stored turns through what the reply flow lends.
import type { VerevuruzItem, Workspace } from '../../model/workspace.ts';
import type { Block, Turn } from '../../model/turn.ts';
import { inquiryAnswerBlockId, inquiryAnswerTurnId, isoTime } from '../../model/ids.ts';
import { isTemporaryConversation } from '../../model/workspace-ids.ts';
import { rewriteTurnFromItem } from '../turns/item-turns.ts';
import type { LastTurnByConversation, TurnSequencer } from '../turns/ordering.ts';
import { localActor, participantsOf } from '../../privacy/participants.ts';
import { inquiryAnsweredEvent, inquiryDismissedEvent, recordWithoutWaiting, type AuditTrail, type Outbox } from '../../privacy/audit.ts';
import { decideInquiry } from './decide.ts';
import type { InquiryDecision } from './types.ts';
import type { Inquiry, InquiryAnswer } from '../../model/inquiry.ts';

type WithoutDecider<D> = D extends unknown ? Omit<D, 'decidedBy'> : never;

/** A decision as the answer surface makes it; the decider is always the conversation's local actor. */
export type SurfaceDecision = WithoutDecider<InquiryDecision>;

export type InquiryStore = Pick<Outbox, 'loadWorkspace' | 'updateTurn' | 'appendTurn'> & Pick<AuditTrail, 'recordAuditEvent'>;

/** A question set the client wrote itself to make a template; it takes the answers. */
export interface TemplateHandOff {
  isTemplateOffer(inquiryId: string): boolean;
  finish(inquiryId: string, answer: InquiryAnswer, now: number): void;
}

/** What the reply flow lends the inquiry flows. */
export interface InquiryFlowDeps {
  now(): number;
  randomUUID(): string;
  /** Any reply being generated in any conversation. */
  isAnyReplyActive(): boolean;
  getItems(): readonly VerevuruzItem[];
  /** Replaces one item's blocks on the board. */
  setItemBlocks(itemId: string, blocks: Block[]): void;
  workspace(workspaceId: string): Workspace | null;
  /** The conversation's model, already normalised. */
  modelOf(workspaceId: string): string;
  storeFor(workspaceId: string): InquiryStore;
  sequencer: TurnSequencer;
  lastTurn: LastTurnByConversation;
  /** Puts the answer turn on the board as a conversation item. */
  addTurnItem(turn: Turn): void;
  markTurnFailed(turnId: string): void;
  followNewestTurn(workspaceId: string): void;
  requestAssistantReply(turn: Turn, modelId: string): void;
  template?: TemplateHandOff;
}

export type AnswerOutcome =
  | { kind: 'refused' }
  | { kind: 'ignored' }
  | { kind: 'settled'; inquiry: Inquiry; answer: InquiryAnswer | null }
  | { kind: 'answered'; inquiry: Inquiry; answer: InquiryAnswer; answerTurn: Turn; stored: Promise<boolean> };

interface Located {
  item: VerevuruzItem;
  inquiry: Inquiry;
}

const canDecide = ({ item, inquiry }: Located): boolean => item.generation?.status === 'complete' && inquiry.state === 'pending';

// The model names its inquiries itself and tends to reuse a name ("consent") in later replies, so
// one id may stand in several turns. The one still open on a completed reply is the one being
// answered; an earlier namesake already settled must not hide it.
function findInquiry(items: readonly VerevuruzItem[], inquiryId: string): Located | null {
  let first: Located | null = null;
  for (const item of items) {
    for (const block of item.blocks ?? []) {
      if (block.type !== 'inquiry' || block.inquiry.id !== inquiryId) continue;
      const located = { item, inquiry: block.inquiry };
      if (canDecide(located)) return located;
      first ??= located;
    }
  }
  return first;
}

function withInquiry(blocks: readonly Block[], inquiry: Inquiry): Block[] {
  return blocks.map((block) => (block.type === 'inquiry' && block.inquiry.id === inquiry.id ? { ...block, inquiry } : block));
}

/**
 * Writes the item's blocks into its stored turn, keeping the fields only the store holds. A
 * failure is reported, not thrown.
 */
async function rewriteStoredTurn(store: InquiryStore, item: VerevuruzItem, now: number): Promise<boolean> {
  const turnId = item.turnId ?? item.id;
  let stored: Turn | null = null;
  try {
    stored = (await store.loadWorkspace(item.workspaceId)).turns.find((turn) => turn.id === turnId) ?? null;
  } catch {
    // The item alone still makes a whole turn.
  }
  try {
    await store.updateTurn(rewriteTurnFromItem(item, stored, now));
    return true;
  } catch {
    return false;
  }
}

function deciderOf(deps: InquiryFlowDeps, workspaceId: string): string {
  return localActor(participantsOf(deps.workspace(workspaceId)));
}

/** Decides an inquiry from the answer surface; a reply follows only a real answer. */
export async function answerInquiry(deps: InquiryFlowDeps, inquiryId: string, decision: SurfaceDecision): Promise<AnswerOutcome> {
  if (deps.isAnyReplyActive()) return { kind: 'refused' };
  const located = findInquiry(deps.getItems(), inquiryId);
  if (!located || !canDecide(located)) return { kind: 'ignored' };
  const { item } = located;
  const workspaceId = item.workspaceId;
  const decidedBy = deciderOf(deps, workspaceId);
  const now = deps.now();
  const { inquiry, answer } = decideInquiry(located.inquiry, { ...decision, decidedBy } as InquiryDecision, now);
  if (inquiry === located.inquiry) return { kind: 'ignored' };

  const blocks = withInquiry(item.blocks ?? [], inquiry);
  deps.setItemBlocks(item.id, blocks);
  const store = deps.storeFor(workspaceId);
  await rewriteStoredTurn(store, { ...item, blocks }, now);

  const answered = answer !== null && answer.disposition !== 'dismissed';
  if (answered && inquiry.kind === 'question-set' && deps.template?.isTemplateOffer(inquiry.id)) {
    deps.template.finish(inquiry.id, answer, now);
  }

  const audit = { workspaceId, now, uuid: deps.randomUUID(), actorId: decidedBy, inquiryId: inquiry.id };
  recordWithoutWaiting(
    store,
    answered
      ? inquiryAnsweredEvent({ ...audit, disposition: answer.disposition })
      : inquiryDismissedEvent({ ...audit, reason: inquiry.state === 'expired' ? 'expired' : 'dismissed' }),
  );
  if (!answered) return { kind: 'settled', inquiry, answer };

  const assistantTurnId = item.turnId ?? item.id;
  const turnId = inquiryAnswerTurnId(now);
  const conversationItems = deps.getItems().filter((candidate) => candidate.workspaceId === workspaceId);
  const modelId = deps.modelOf(workspaceId);
  const answerTurn: Turn = {
    id: turnId,
    workspaceId,
    authorId: decidedBy,
    authorRole: 'patient',
    parentTurnId: assistantTurnId,
    sequence: deps.sequencer.nextUserSequence(workspaceId, conversationItems),
    lifecycle: isTemporaryConversation(workspaceId) || deps.workspace(workspaceId)?.ephemeral === true ? 'stored' : 'queued',
    createdAt: isoTime(now),
    requestedModelId: modelId,
    blocks: [{ id: inquiryAnswerBlockId(turnId), type: 'inquiry-answer', answer }],
  };
  deps.followNewestTurn(workspaceId);
  deps.lastTurn.set(workspaceId, turnId);
  deps.addTurnItem(answerTurn);
  const stored = store.appendTurn(answerTurn).then(
    () => {
      deps.requestAssistantReply(answerTurn, modelId);
      return true;
    },
    () => {
      deps.markTurnFailed(turnId);
      return false;
    },
  );
  return { kind: 'answered', inquiry, answer, answerTurn, stored };
}

/**
 * A new message with text or attachments sets aside every pending inquiry of the conversation's
 * completed replies; each is written back and audited as superseded by free text. Returns the
 * inquiries that changed.
 */
export async function supersedePendingInquiries(deps: InquiryFlowDeps, workspaceId: string): Promise<Inquiry[]> {
  const decidedBy = deciderOf(deps, workspaceId);
  const now = deps.now();
  const store = deps.storeFor(workspaceId);
  const changed: Inquiry[] = [];
  const writes: Promise<boolean>[] = [];
  for (const item of deps.getItems()) {
    if (item.workspaceId !== workspaceId || item.generation?.status !== 'complete') continue;
    let blocks = item.blocks ?? [];
    let itemChanged = false;
    for (const block of blocks) {
      if (block.type !== 'inquiry' || block.inquiry.state !== 'pending') continue;
      const { inquiry } = decideInquiry(block.inquiry, { kind: 'supersede', decidedBy }, now);
      if (inquiry === block.inquiry) continue;
      blocks = withInquiry(blocks, inquiry);
      itemChanged = true;
      changed.push(inquiry);
      recordWithoutWaiting(
        store,
        inquiryDismissedEvent({ workspaceId, now, uuid: deps.randomUUID(), actorId: decidedBy, inquiryId: inquiry.id, reason: 'superseded-by-free-text' }),
      );
    }
    if (!itemChanged) continue;
    deps.setItemBlocks(item.id, blocks);
    writes.push(rewriteStoredTurn(store, { ...item, blocks }, now));
  }
  await Promise.all(writes);
  return changed;
}
