// The branch as a message list under the token budget. Estimates are plain arithmetic on the
// length of the text: no tokenizer runs on the device.
import type { Turn } from '../../model/turn.ts';
import { branchPath } from '../turns/ordering.ts';
import type { ChatMessage } from '../stream/types.ts';
import { describeBlockForModel, includeTurnInPrompt, promptRoleOf, turnPromptContent, type BlockDescriber } from './blocks.ts';

/** Characters (UTF-16 code units) divided by four, rounded up. */
export function estimateTokens(text: string): number {
  return Math.ceil(text.length / 4);
}

/** What one message costs: its content and four for the message itself. */
export function messageCost(message: Pick<ChatMessage, 'content'>): number {
  return estimateTokens(message.content) + 4;
}

export interface TrimReport {
  trimmed: boolean;
  /** Oldest first, as they were dropped. */
  droppedMessages: ChatMessage[];
  droppedTurnIds: string[];
  estimatedTokensDropped: number;
  /** What is sent, preamble included. */
  estimatedTokensSent: number;
  overBudget: boolean;
}

export interface BranchMessagesOptions {
  leafTurnId?: string | null;
  systemPrompt?: string | null;
  /** Zero or less: no trimming. */
  tokenBudget: number;
  describeBlock?: BlockDescriber;
}

export interface BranchMessages {
  messages: ChatMessage[];
  trimReport: TrimReport;
}

export function buildBranchMessages(turns: readonly Turn[], options: BranchMessagesOptions): BranchMessages {
  const describe = options.describeBlock ?? describeBlockForModel;
  const messages: ChatMessage[] = [];
  const systemPrompt = options.systemPrompt?.trim() ?? '';
  if (systemPrompt !== '') messages.push({ role: 'system', content: systemPrompt });
  for (const turn of branchPath(turns, options.leafTurnId ?? null)) {
    if (!includeTurnInPrompt(turn)) continue;
    const content = turnPromptContent(turn.blocks, describe);
    if (content !== '') messages.push({ role: promptRoleOf(turn), content, turnId: turn.id });
  }

  const costs = messages.map(messageCost);
  let total = costs.reduce((sum, cost) => sum + cost, 0);
  const report: TrimReport = {
    trimmed: false,
    droppedMessages: [],
    droppedTurnIds: [],
    estimatedTokensDropped: 0,
    estimatedTokensSent: 0,
    overBudget: false,
  };
  // The oldest message that is not a system message goes first; system messages and the message
  // being answered (the last) are never dropped. Dropping only ever moves forward, so one walk does.
  const dropped = new Array<boolean>(messages.length).fill(false);
  if (options.tokenBudget > 0) {
    let next = 0;
    while (total > options.tokenBudget) {
      while (next < messages.length && messages[next]!.role === 'system') next += 1;
      if (next >= messages.length - 1) {
        report.overBudget = true;
        break;
      }
      const message = messages[next]!;
      dropped[next] = true;
      report.trimmed = true;
      report.droppedMessages.push(message);
      if (message.turnId !== undefined) report.droppedTurnIds.push(message.turnId);
      report.estimatedTokensDropped += costs[next]!;
      total -= costs[next]!;
      next += 1;
    }
  }
  report.estimatedTokensSent = total;
  return { messages: messages.filter((_, index) => !dropped[index]), trimReport: report };
}
