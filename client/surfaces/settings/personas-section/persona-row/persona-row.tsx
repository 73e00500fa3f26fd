// "Your personas": a first button that makes a new persona, then one per persona on offer.
import type { Persona } from '../../../../model/persona.ts';
import { labelTextClass } from '../../../controls/label-text/index.ts';
import { PersonaFigure } from '../../../personas/index.ts';
import { rowTexts } from '../studio-texts.ts';
import './persona-row.css';

export interface PersonaRowProps {
  row: readonly Persona[];
  selectedId: string;
  activeId: string;
  onSelect(id: string): void;
  onCreate(): void;
}

export function PersonaRow({ row, selectedId, activeId, onSelect, onCreate }: PersonaRowProps) {
  return (
    <section className="persona-row" aria-labelledby="persona-row-heading">
      <h2 id="persona-row-heading" className="persona-row__heading">
        {rowTexts.heading}
      </h2>
      <div className="persona-row__list" role="group" aria-labelledby="persona-row-heading">
        <button type="button" className="persona-row__card persona-row__card--new" onClick={onCreate}>
          <span className="persona-row__plus" aria-hidden="true">
            <svg viewBox="0 0 24 24" width="22" height="22">
              <path d="M12 5v14M5 12h14" />
            </svg>
          </span>
          <span className="persona-row__name">{rowTexts.newPersona}</span>
          <span className={`${labelTextClass} persona-row__tag`}>{rowTexts.newPersonaTag}</span>
        </button>
        {row.map((persona) => (
          <button
            key={persona.id}
            type="button"
            className="persona-row__card"
            aria-pressed={persona.id === selectedId}
            data-active={persona.id === activeId ? 'true' : undefined}
            onClick={() => onSelect(persona.id)}
          >
            <PersonaFigure appearance={persona.appearance} size={52} />
            <span className="persona-row__name">{persona.name === '' ? '\u00a0' : persona.name}</span>
            <span className={`${labelTextClass} persona-row__tag`} data-source={persona.source}>
              {persona.source === 'built-in' ? rowTexts.builtInTag : rowTexts.userTag}
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}
