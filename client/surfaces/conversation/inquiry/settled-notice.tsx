// A settled inquiry or the answer that settled it: the state word, the prompt, the answers.
import type { Inquiry, InquiryAnswer } from '../../../model/inquiry.ts';
import { settledNotice, settledWord } from '../../../conversation/inquiry/surface.ts';
import './inquiry-card.css';

export function SettledNotice({ inquiry, answer }: { inquiry: Inquiry | null; answer: InquiryAnswer | null }) {
  const notice = inquiry
    ? settledNotice(inquiry, answer)
    : { word: settledWord(answer?.disposition ?? ''), prompt: '', lines: settledNotice({ kind: 'permission', prompt: '' } as Inquiry, answer).lines };
  return (
    <div className="settled-notice" role="group" aria-label={`${notice.word}${notice.prompt ? `: ${notice.prompt}` : ''}`}>
      <span className="settled-notice__word">{notice.word}</span>
      {notice.prompt ? <span className="settled-notice__prompt">{notice.prompt}</span> : null}
      {notice.lines.length > 0 ? (
        <ul className="settled-notice__lines">
          {notice.lines.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
