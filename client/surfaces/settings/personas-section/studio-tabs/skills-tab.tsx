// One toggle card per catalogue skill; a persona pins the skill at its revision.
import type { Persona } from '../../../../model/persona.ts';
import { skillsCatalogue } from '../../../../conversation/prompt/persona-preamble.ts';
import { labelTextClass } from '../../../controls/label-text/index.ts';
import { optionCardClass } from '../../../controls/option-card/index.ts';
import { edits, type PersonaEdit } from '../studio-model.ts';
import { skillsTabTexts } from '../studio-texts.ts';
import { Footnote } from './block.tsx';

export function SkillsTab(props: { draft: Persona; onEdit(change: PersonaEdit): void }) {
  return (
    <div className="studio-tab">
      <div className="skill-cards">
        {skillsCatalogue.map((skill) => {
          const on = props.draft.loadout.skills.some((s) => s.id === skill.id);
          return (
            <button
              key={skill.id}
              type="button"
              className={`${optionCardClass} skill-card`}
              aria-pressed={on}
              onClick={() => props.onEdit(edits.toggleSkill(skill))}
            >
              <span className="skill-card__top">
                <span className="skill-card__name">{skill.name}</span>
                <span className={`${labelTextClass} skill-card__version`}>{skillsTabTexts.version(skill.revision)}</span>
                <span className="skill-card__toggle" aria-hidden="true">
                  <svg viewBox="0 0 24 24" width="14" height="14">
                    <path d="M5 12.5l4.5 4.5L19 7.5" />
                  </svg>
                </span>
              </span>
              <span className="skill-card__summary">{skill.summary}</span>
            </button>
          );
        })}
      </div>
      <Footnote>{skillsTabTexts.footnote}</Footnote>
    </div>
  );
}
