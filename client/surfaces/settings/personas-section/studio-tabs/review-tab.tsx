// The layers a reply from this persona passes through, in order.
import type { Persona } from '../../../../model/persona.ts';
import { skillsCatalogue } from '../../../../conversation/prompt/persona-preamble.ts';
import { labelTextClass } from '../../../controls/label-text/index.ts';
import { reviewTexts as t } from '../studio-texts.ts';

export function reviewRows(draft: Persona): readonly (readonly [string, string, string])[] {
  const instructions = draft.voice.systemPrompt.trim();
  const skills = draft.loadout.skills.flatMap((ref) => skillsCatalogue.filter((s) => s.id === ref.id).map((s) => s.name));
  return [
    t.policy,
    ['02', t.instructionsTitle(draft.name), instructions === '' ? t.noInstructions : instructions],
    ['03', t.skills, skills.length > 0 ? skills.join(' · ') : t.noSkills],
    t.context,
    ['05', t.conversation, draft.context.conversationMemory === 'fresh' ? t.fresh : t.thread],
  ];
}

export function ReviewTab(props: { draft: Persona }) {
  return (
    <ol className="studio-tab review-rows">
      {reviewRows(props.draft).map(([number, title, body]) => (
        <li key={number} className="review-row">
          <span className={`${labelTextClass} review-row__number`}>{number}</span>
          <span className="review-row__title">{title}</span>
          <span className="review-row__body">{body}</span>
        </li>
      ))}
    </ol>
  );
}
