// One conversation as a Markdown document for reading and pasting into other records, and the
// file name it is saved under. Built from what the board holds, not from the database.
import type { Block, InquiryAnswerBlock } from '../../model/turn.ts';
import type { Inquiry } from '../../model/inquiry.ts';
import type { MediaRef } from '../../model/media.ts';
import type { VerevuruzItem, Workspace } from '../../model/workspace.ts';
import { PRODUCT_NAME } from '../../model/workspace-ids.ts';
import { participantsOf } from '../../privacy/participants.ts';
import { turnText } from '../turns/compose.ts';
import { countsTowardSequence, orderTurns } from '../turns/ordering.ts';

export const NO_TIMESTAMP = '(no timestamp)';

export interface ConversationExport {
  filename: string;
  markdown: string;
}

function authorOf(item: VerevuruzItem): string {
  const mine = item.authorRole === 'patient' || (item.authorRole === undefined && item.assignedTo === 'R');
  return mine ? 'You' : PRODUCT_NAME;
}

function timeOf(createdAt: string | undefined): string {
  const time = typeof createdAt === 'string' ? Date.parse(createdAt) : Number.NaN;
  if (!Number.isFinite(time)) return NO_TIMESTAMP;
  return new Date(time).toISOString().slice(0, 16).replace('T', ' ');
}

function attachmentsOf(blocks: readonly Block[], item: VerevuruzItem): MediaRef[] {
  const media = blocks.flatMap((block) => (block.type === 'media' ? [block.media] : []));
  if (media.length > 0) return media;
  return blocks.some((block) => block.type === 'media') || !item.attachment ? [] : [item.attachment];
}

function inquiryLine(inquiry: Inquiry): string {
  if (inquiry.kind === 'permission') return `? ${inquiry.prompt}`;
  return `? ${inquiry.title ?? inquiry.questions[0]?.prompt ?? ''}`;
}

function answerLines(block: InquiryAnswerBlock): string[] {
  return block.answer.answers.map((answer) => {
    let detail: string;
    if (answer.skipped) detail = 'skipped';
    else {
      const parts = answer.selected.map((choice) => choice.label);
      if (answer.freeText !== undefined && answer.freeText !== '') parts.push(`"${answer.freeText}"`);
      detail = parts.length > 0 ? parts.join(' · ') : '(no answer recorded)';
    }
    return `  -> ${answer.prompt} — ${detail}`;
  });
}

/**
 * A turn's section, or null when nothing of it is left to show. What was moved to recovery is
 * never exported, but a turn keeps whatever of it was not moved.
 */
function turnSection(item: VerevuruzItem, workspace: Workspace): string[] | null {
  const all = item.blocks ?? [];
  const blocks = all.filter((block) => block.type !== 'tombstone');
  const recovered = blocks.length < all.length;
  if (all.length > 0 && blocks.length === 0) return null;
  // With a part in recovery the item's plain fields may still hold the old text: only blocks speak.
  const source = recovered ? { ...item, blocks, content: '', description: '', title: item.name } : item;
  const text = turnText(source, participantsOf(workspace));
  const attachments = attachmentsOf(blocks, item);
  const inquiries = blocks.flatMap((block) => (block.type === 'inquiry' ? [block.inquiry] : []));
  const answer = blocks.find((block): block is InquiryAnswerBlock => block.type === 'inquiry-answer');
  if (text === '' && attachments.length === 0 && inquiries.length === 0 && !answer) return null;

  const lines = ['', `**${authorOf(item)}** — ${timeOf(item.createdAt)}`, ''];
  if (text !== '') lines.push(text, '');
  for (const media of attachments) lines.push(`- Attachment: ${media.name} — ${media.detail}`);
  if (attachments.length > 0) lines.push('');
  const exchange = [...inquiries.map(inquiryLine), ...(answer ? answerLines(answer) : [])];
  lines.push(...exchange);
  if (exchange.length > 0) lines.push('');
  lines.push('---');
  return lines;
}

export function exportFileName(name: string, now: number): string {
  const slug = name.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return `${slug === '' ? 'conversation' : slug}-${new Date(now).toISOString().slice(0, 10)}.md`;
}

export function exportConversationMarkdown(
  workspace: Workspace,
  items: readonly VerevuruzItem[],
  now: number,
): ConversationExport {
  const turns = orderTurns(
    items.filter((item) => item.workspaceId === workspace.id && item.type === 'text' && countsTowardSequence(item)),
  );
  const sections = turns.flatMap((item) => {
    const section = turnSection(item, workspace);
    return section ? [section] : [];
  });
  const lines = [`# ${workspace.name}`, '', `- Exported: ${new Date(now).toISOString()}`, `- Turns: ${sections.length}`, '', '---'];
  for (const section of sections) lines.push(...section);
  if (lines[lines.length - 1] === '---') lines.pop();
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return { filename: exportFileName(workspace.name, now), markdown: `${lines.join('\n')}\n` };
}
