// How inquiries and their answers are written back to the model in later prompts. The texts are
// fixed: the model learns what happened from these lines alone.
import type { Inquiry, InquiryAnswer, InquiryState, QuestionAnswer } from '../../model/inquiry.ts';

const PERMISSION_STATE_WORDS: Readonly<Record<InquiryState, string>> = {
  pending: 'awaiting decision',
  answered: 'accepted',
  declined: 'declined',
  dismissed: 'dismissed',
  expired: 'expired',
  superseded: 'not answered',
};

export function inquiryTranscript(inquiry: Inquiry): string {
  if (inquiry.kind === 'permission') {
    return `[permission requested: ${inquiry.prompt} — ${PERMISSION_STATE_WORDS[inquiry.state] ?? inquiry.state}]`;
  }
  const heading = inquiry.title !== undefined ? `[questions asked: ${inquiry.title}]` : '[questions asked]';
  const status = inquiry.state === 'answered' ? '— answered' : '— not answered';
  return [heading, ...inquiry.questions.map((question) => `- ${question.prompt} ${status}`)].join('\n');
}

function answerLine(entry: QuestionAnswer): string {
  const items = entry.selected.map((choice) => (choice.note !== undefined ? `${choice.label} (note: "${choice.note}")` : choice.label));
  if (entry.freeText !== undefined) items.push(`also: "${entry.freeText}"`);
  if (entry.skipped || items.length === 0) return `- ${entry.prompt} — (skipped)`;
  return `- ${entry.prompt} — ${items.join('; ')}`;
}

export function answerTranscript(answer: InquiryAnswer): string {
  switch (answer.disposition) {
    case 'accepted':
      return answer.scope === 'always'
        ? '[permission accepted — standing approval, treat as always allowed]'
        : '[permission accepted]';
    case 'declined':
      return '[permission declined]';
    case 'dismissed':
      return '[inquiry dismissed without answers]';
    case 'follow-up':
      return '[the clinician set these questions aside and asked for a fresh take — re-ask what you need, differently or more simply]';
    case 'answered':
      return ['[answers]', ...answer.answers.map(answerLine)].join('\n');
    default:
      return '';
  }
}
