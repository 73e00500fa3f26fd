// The studio's five tabs and what each holds. Arrow keys cycle them with wrap-around; Home and
// End jump to the ends.
import type { CatalogueModel } from '../../../../connections/catalogue.ts';
import type { Persona } from '../../../../model/persona.ts';
import { TabList } from '../../../controls/tab-list/index.ts';
import { tabKeyTarget } from '../../sheet/navigation.ts';
import type { LocalBlockView } from '../local-block.ts';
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
  local: LocalBlockView | null;
  onTab(tab: StudioTab): void;
  onEdit(change: PersonaEdit): void;
}

export function StudioTabs({ tab, draft, offeredModels, local, onTab, onEdit }: StudioTabsProps) {
  return (
    <div className="studio-tabs">
      <TabList
        label={studioTexts.tabsLabel}
        tabs={studioTabs}
        selected={tab}
        onSelect={(id) => onTab(id as StudioTab)}
        keyTarget={tabKeyTarget}
        tabId={(id) => `studio-tab-${id}`}
        panelId={() => 'studio-tab-panel'}
        className="studio-tabs__list"
        tabClassName="studio-tabs__tab"
      />
      <div className="studio-tabs__panel" role="tabpanel" id="studio-tab-panel" aria-labelledby={`studio-tab-${tab}`}>
        {tab === 'model' && <ModelTab draft={draft} offeredModels={offeredModels} local={local} onEdit={onEdit} />}
        {tab === 'skills' && <SkillsTab draft={draft} onEdit={onEdit} />}
        {tab === 'instructions' && <InstructionsTab draft={draft} onEdit={onEdit} />}
        {tab === 'context' && <ContextTab draft={draft} onEdit={onEdit} />}
        {tab === 'review' && <ReviewTab draft={draft} />}
      </div>
    </div>
  );
}
