// The archive: personas put away, each with a way back.
import type { Persona } from '../../../../model/persona.ts';
import { labelTextClass } from '../../../controls/label-text/index.ts';
import { PillButton } from '../../../controls/pill-button/index.ts';
import { PersonaFigure } from '../../../personas/index.ts';
import { studioTexts } from '../studio-texts.ts';
import './archive-list.css';

export function ArchiveList(props: { archived: readonly Persona[]; onRestore(id: string): void }) {
  return (
    <section className="archive-list" aria-labelledby="archive-list-heading">
      <h3 id="archive-list-heading" className={`${labelTextClass} archive-list__heading`}>
        {studioTexts.archiveHeading}
      </h3>
      <ul className="archive-list__items">
        {props.archived.map((persona) => (
          <li key={persona.id} className="archive-list__item">
            <PersonaFigure appearance={persona.appearance} size={28} />
            <span className="archive-list__name">{persona.name}</span>
            <PillButton size="small" onClick={() => props.onRestore(persona.id)}>
              {studioTexts.restore}
            </PillButton>
          </li>
        ))}
      </ul>
    </section>
  );
}
