// The composer's persona chooser: the personas on offer in a horizontal strip, one per slot.
// Arrow keys step, Home and End jump, Enter or Space choose; the strip scrolls to keep the
// highlighted persona in view.
import { useEffect, useRef, useState } from 'react';
import type { PersonaEntry } from '../../../conversation/personas/offering.ts';
import { PersonaFigure } from '../../personas/index.ts';
import { ChevronDownIcon } from '../icons/index.ts';
import './persona-chooser.css';

export const CHOOSE_PERSONA = 'Choose persona';

export function personaOptionLabel(entry: PersonaEntry): string {
  return `${entry.persona.name}: ${entry.persona.role}, using ${entry.modelName}`;
}

export function personaButtonLabel(entry: PersonaEntry): string {
  return `Persona: ${entry.persona.name}, using ${entry.modelName}`;
}

export interface PersonaChooserProps {
  entries: readonly PersonaEntry[];
  currentId: string;
  onChoose(entry: PersonaEntry): void;
  onClose(): void;
}

export function PersonaChooser({ entries, currentId, onChoose, onClose }: PersonaChooserProps) {
  const [highlight, setHighlight] = useState(() => Math.max(0, entries.findIndex((entry) => entry.persona.id === currentId)));
  const strip = useRef<HTMLUListElement>(null);
  useEffect(() => {
    strip.current?.focus();
  }, []);
  useEffect(() => {
    strip.current?.children[highlight]?.scrollIntoView({ block: 'nearest', inline: 'center' });
  }, [highlight]);
  const step = (to: number) => setHighlight(Math.min(entries.length - 1, Math.max(0, to)));
  return (
    <div className="persona-chooser">
      <button type="button" className="persona-chooser__step" aria-label="Previous persona" disabled={highlight === 0} onClick={() => step(highlight - 1)}>
        <ChevronDownIcon />
      </button>
      <ul
        ref={strip}
        className="persona-chooser__strip"
        role="listbox"
        aria-label={CHOOSE_PERSONA}
        aria-orientation="horizontal"
        aria-activedescendant={`persona-option-${entries[highlight]?.persona.id ?? ''}`}
        tabIndex={0}
        onKeyDown={(event) => {
          const keys: Record<string, () => void> = {
            ArrowRight: () => step(highlight + 1),
            ArrowLeft: () => step(highlight - 1),
            Home: () => step(0),
            End: () => step(entries.length - 1),
            Enter: () => entries[highlight] && onChoose(entries[highlight]),
            ' ': () => entries[highlight] && onChoose(entries[highlight]),
            Escape: onClose,
          };
          const act = keys[event.key];
          if (!act) return;
          event.preventDefault();
          event.stopPropagation();
          act();
        }}
      >
        {entries.map((entry, index) => (
          <li
            key={entry.persona.id}
            id={`persona-option-${entry.persona.id}`}
            role="option"
            aria-selected={entry.persona.id === currentId}
            aria-label={personaOptionLabel(entry)}
            data-highlighted={index === highlight ? 'true' : undefined}
            className="persona-option"
            style={{ '--persona-accent': entry.persona.appearance.accent } as React.CSSProperties}
            onClick={() => onChoose(entry)}
          >
            <PersonaFigure appearance={entry.persona.appearance} size={56} />
            <span className="persona-option__name">{entry.persona.name}</span>
            <span className="persona-option__role">{entry.persona.role}</span>
            <span className="persona-option__model">{entry.modelName}</span>
          </li>
        ))}
      </ul>
      <button type="button" className="persona-chooser__step persona-chooser__step--next" aria-label="Next persona" disabled={highlight >= entries.length - 1} onClick={() => step(highlight + 1)}>
        <ChevronDownIcon />
      </button>
    </div>
  );
}
