// The studio's five tabs and what each holds. Arrow keys cycle them with wrap-around; Home and
// End jump to the ends.
import { useRef, type KeyboardEvent } from 'react';
import type { CatalogueModel } from '../../../../connections/catalogue.ts';
import type { Persona } from '../../../../model/persona.ts';
import { tabKeyTarget } from '../../sheet/navigation.ts';
import { studioTabs, type PersonaEdit, type StudioTab } from '../studio-model.ts';
import { studioTexts } from '../studio-texts.ts';
import { ContextTab } from './context-tab.tsx';
import { InstructionsTab } from './instructions-tab.tsx';
import { ModelTab } from './model-tab.tsx';
import { ReviewTab } from './review-tab.tsx';
import { SkillsTab } from './skills-tab.tsx';
import './studio-tabs.css';

export interface StudioTabsProps {
  tab: StudioTab;
  draft: Persona;
  offeredModels: readonly CatalogueModel[];
  onTab(tab: StudioTab): void;
  onEdit(change: PersonaEdit): void;
}

export function StudioTabs({ tab, draft, offeredModels, onTab, onEdit }: StudioTabsProps) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const index = studioTabs.findIndex((t) => t.id === tab);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const target = tabKeyTarget(event.key, index, studioTabs.length);
    if (target === null) return;
    event.preventDefault();
    onTab(studioTabs[target]!.id);
    refs.current[target]?.focus();
  }

  return (
    <div className="studio-tabs">
      <div className="studio-tabs__list" role="tablist" aria-label={studioTexts.tabsLabel} onKeyDown={onKeyDown}>
        {studioTabs.map((t, i) => (
          <button
            key={t.id}
            ref={(el) => void (refs.current[i] = el)}
            type="button"
            role="tab"
            id={`studio-tab-${t.id}`}
            aria-controls="studio-tab-panel"
            aria-selected={t.id === tab}
            tabIndex={t.id === tab ? 0 : -1}
            className="studio-tabs__tab"
            onClick={() => onTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div className="studio-tabs__panel" role="tabpanel" id="studio-tab-panel" aria-labelledby={`studio-tab-${tab}`}>
        {tab === 'model' && <ModelTab draft={draft} offeredModels={offeredModels} onEdit={onEdit} />}
        {tab === 'skills' && <SkillsTab draft={draft} onEdit={onEdit} />}
        {tab === 'instructions' && <InstructionsTab draft={draft} onEdit={onEdit} />}
        {tab === 'context' && <ContextTab draft={draft} onEdit={onEdit} />}
        {tab === 'review' && <ReviewTab draft={draft} />}
      </div>
    </div>
  );
}
