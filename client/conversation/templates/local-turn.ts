// An assistant turn whose text the client wrote itself (the template offer): complete at once,
// stored without a request, and its own parent; a branch walk goes on from it to the turn it was
// written after.
import { isoTime, localAssistantTurnId } from '../../model/ids.ts';
import type { Inquiry } from '../../model/inquiry.ts';
import type { Turn } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { PRODUCT_NAME } from '../../model/workspace-ids.ts';
import type { Outbox } from '../../privacy/audit.ts';
import { parseReplyText } from '../inquiry/parse.ts';
import type { TurnSequencer } from '../turns/ordering.ts';
import { itemOfTurn } from '../reply/turn-records.ts';

export const ASSISTANT_AUTHOR = 'assistant';

export interface LocalTurnDeps {
  now(): number;
  /** In [0, 1), like Math.random. */
  random(): number;
  items(): readonly VerevuruzItem[];
  addItem(item: VerevuruzItem): void;
  store(conversationId: string): Pick<Outbox, 'appendTurn'>;
  sequencer: TurnSequencer;
}

export interface LocalTurn {
  turn: Turn;
  inquiries: Inquiry[];
  /** Settles once the store has it, or has refused it; a refusal changes nothing on the board. */
  stored: Promise<void>;
}

export function writeLocalAssistantTurn(deps: LocalTurnDeps, conversationId: string, text: string): LocalTurn {
  const now = deps.now();
  const id = localAssistantTurnId(now, deps.random);
  const parsed = parseReplyText(id, text, { now, terminal: true });
  const conversationItems = deps.items().filter((item) => item.workspaceId === conversationId);
  const at = isoTime(now);
  const turn: Turn = {
    id,
    workspaceId: conversationId,
    authorId: ASSISTANT_AUTHOR,
    authorRole: 'assistant',
    parentTurnId: id,
    sequence: deps.sequencer.nextUserSequence(conversationId, conversationItems),
    lifecycle: 'stored',
    generation: { status: 'complete', startedAt: at, completedAt: at },
    createdAt: at,
    blocks: parsed.blocks,
  };
  deps.addItem({ ...itemOfTurn(turn, parsed.visibleText), name: PRODUCT_NAME, title: PRODUCT_NAME });
  const stored = deps.store(conversationId).appendTurn(turn).catch(() => undefined);
  return { turn, inquiries: parsed.inquiries, stored };
}
