// Choosing a persona's look. Pointing at or focusing an option previews it on the large figure
// beside the editor; choosing it edits the draft.
import { useEffect, useRef, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';
import type { PersonaAppearance } from '../../../../model/persona.ts';
import { labelTextClass } from '../../../controls/label-text/index.ts';
import { optionCardClass } from '../../../controls/option-card/index.ts';
import { PersonaFigure } from '../../../personas/index.ts';
import type { AppearancePreview } from '../studio-model.ts';
import { appearanceTexts, colourOptions, silhouetteOptions, temperamentOptions } from '../studio-texts.ts';
import './appearance-editor.css';

export interface AppearanceEditorProps {
  appearance: PersonaAppearance;
  onPreview(preview: AppearancePreview | null): void;
  onChoose(choice: AppearancePreview): void;
  onClose(): void;
}

function OptionGroup(props: { heading: string; label: string; className: string; children: ReactNode }) {
  return (
    <div className="appearance-editor__group">
      <span className={`${labelTextClass} appearance-editor__heading`} aria-hidden="true">
        {props.heading}
      </span>
      <div role="radiogroup" aria-label={props.label} className={props.className}>
        {props.children}
      </div>
    </div>
  );
}

export function AppearanceEditor({ appearance, onPreview, onChoose, onClose }: AppearanceEditorProps) {
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    ref.current?.querySelector<HTMLElement>('[aria-checked="true"]')?.focus({ preventScroll: true });
  }, []);

  // Each option previews while pointed at or focused, and stops when left.
  const option = (choice: AppearancePreview, checked: boolean) => ({
    role: 'radio' as const,
    type: 'button' as const,
    'aria-checked': checked,
    onPointerEnter: () => onPreview(choice),
    onPointerLeave: () => onPreview(null),
    onFocus: () => onPreview(choice),
    onBlur: () => onPreview(null),
    onClick: () => onChoose(choice),
  });

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key !== 'Escape') return;
    // The sheet would close on this key too; here it closes only the editor.
    event.preventDefault();
    onClose();
  }

  return (
    <div ref={ref} className="appearance-editor" role="group" aria-labelledby="appearance-editor-heading" onKeyDown={onKeyDown}>
      <header className="appearance-editor__top">
        <div>
          <h3 id="appearance-editor-heading" className="appearance-editor__title">
            {appearanceTexts.heading}
          </h3>
          <p className="appearance-editor__hint">{appearanceTexts.hint}</p>
        </div>
        <button type="button" className="appearance-editor__close" aria-label={appearanceTexts.close} onClick={onClose}>
          <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
            <path d="M6 6l12 12M18 6L6 18" />
          </svg>
        </button>
      </header>

      <OptionGroup heading={appearanceTexts.shape} label={appearanceTexts.shapeGroup} className="appearance-editor__shapes">
        {silhouetteOptions.map((o) => (
          <button key={o.value} className={`${optionCardClass} appearance-editor__shape`} {...option({ field: 'silhouette', value: o.value }, appearance.silhouette === o.value)}>
            <PersonaFigure appearance={{ ...appearance, silhouette: o.value }} size={40} />
            <span className="appearance-editor__name">{o.label}</span>
            <span className="appearance-editor__detail">{o.detail}</span>
          </button>
        ))}
      </OptionGroup>

      <OptionGroup heading={appearanceTexts.colour} label={appearanceTexts.colourGroup} className="appearance-editor__colours">
        {colourOptions.map((o) => (
          <button
            key={o.value}
            className="appearance-editor__swatch"
            aria-label={o.label}
            title={o.label}
            style={{ '--swatch': o.value } as CSSProperties}
            {...option({ field: 'accent', value: o.value }, appearance.accent.toLowerCase() === o.value)}
          />
        ))}
      </OptionGroup>

      <OptionGroup heading={appearanceTexts.style} label={appearanceTexts.styleGroup} className="appearance-editor__styles">
        {temperamentOptions.map((o) => (
          <button key={o.value} className={`${optionCardClass} appearance-editor__style`} {...option({ field: 'temperament', value: o.value }, appearance.temperament === o.value)}>
            <span className="appearance-editor__name">{o.label}</span>
            <span className="appearance-editor__detail">{o.detail}</span>
          </button>
        ))}
      </OptionGroup>
    </div>
  );
}
