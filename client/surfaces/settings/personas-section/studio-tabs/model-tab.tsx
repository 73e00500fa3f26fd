// The persona's model among the offered cloud models, or one found on a local runtime, and its
// thinking level. The local runtimes' block appears only where the installation offers the local
// model, which this edition does not.
import type { CSSProperties } from 'react';
import type { CatalogueModel } from '../../../../connections/catalogue.ts';
import type { Persona, ThinkingLevel } from '../../../../model/persona.ts';
import { thinkingLevels } from '../../../../model/persona.ts';
import { ChoiceGroup } from '../../../controls/choice-group/index.ts';
import { labelTextClass } from '../../../controls/label-text/index.ts';
import { optionCardClass } from '../../../controls/option-card/index.ts';
import { StatusBadge } from '../../../controls/status-badge/index.ts';
import type { LocalBlockView } from '../local-block.ts';
import { edits, type PersonaEdit } from '../studio-model.ts';
import { localTexts, modelTabTexts, thinkingLabels } from '../studio-texts.ts';
import { Footnote, StudioBlock } from './block.tsx';

export function ModelTab(props: { draft: Persona; offeredModels: readonly CatalogueModel[]; local: LocalBlockView | null; onEdit(change: PersonaEdit): void }) {
  const cloud = props.offeredModels.filter((m) => m.id !== 'local_chat');
  const chosen = props.draft.runtime.modelId;
  return (
    <div className="studio-tab">
      <StudioBlock heading={modelTabTexts.cloudHeading} line={modelTabTexts.cloudLine} aside={modelTabTexts.models(cloud.length)}>
        <div className="model-options">
          {cloud.map((model) => (
            <button
              key={model.id}
              type="button"
              className={`${optionCardClass} model-option`}
              aria-pressed={model.id === chosen}
              style={{ '--choice-accent': model.accent } as CSSProperties}
              onClick={() => props.onEdit(edits.model(model.id))}
            >
              <span className="model-option__dot" aria-hidden="true" />
              <span className="model-option__name">{model.name}</span>
              <svg className="model-option__check" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
                <path d="M5 12.5l4.5 4.5L19 7.5" />
              </svg>
              <span className="model-option__detail">{model.detail}</span>
            </button>
          ))}
        </div>
      </StudioBlock>
      {props.local && <LocalBlock view={props.local} onEdit={props.onEdit} />}
      <StudioBlock heading={modelTabTexts.thinkingHeading}>
        <ChoiceGroup<ThinkingLevel>
          label={modelTabTexts.thinkingHeading}
          layout="cards"
          value={props.draft.runtime.thinkingLevel}
          choices={thinkingLevels.map((level) => ({ value: level, label: thinkingLabels[level].label, detail: thinkingLabels[level].detail }))}
          onChange={(level) => props.onEdit(edits.thinking(level))}
        />
      </StudioBlock>
      <Footnote>{modelTabTexts.footnote}</Footnote>
    </div>
  );
}

function LocalBlock({ view, onEdit }: { view: LocalBlockView; onEdit(change: PersonaEdit): void }) {
  return (
    <StudioBlock heading={localTexts.heading} line={localTexts.line} aside={view.summary}>
      {view.missing && (
        <p className="local-alert" role="alert">
          {view.missing}
        </p>
      )}
      {view.selectionError && (
        <p className="local-alert" role="alert">
          {view.selectionError}
        </p>
      )}
      <div className="local-runtimes">
        {view.runtimes.map((runtime) => (
          <section key={runtime.connection} className="local-runtime" aria-label={runtime.label}>
            <header className="local-runtime__head">
              <span className="local-runtime__label">{runtime.label}</span>
              <StatusBadge className="local-runtime__status" state={runtime.tone} label={runtime.status} />
              <span className={`${labelTextClass} local-runtime__count`}>{runtime.count}</span>
            </header>
            {runtime.models.length === 0 ? (
              <p className="local-runtime__empty">{localTexts.empty}</p>
            ) : (
              <div className="local-runtime__models">
                {runtime.models.map((model) => (
                  <button
                    key={model.id}
                    type="button"
                    className={`${optionCardClass} local-model`}
                    aria-pressed={model.chosen}
                    disabled={model.disabled}
                    onClick={() => onEdit(edits.localModel({ connection: model.connection, model: model.id }))}
                  >
                    <span className="local-model__id">{model.id}</span>
                    <span className={`${labelTextClass} local-model__detail`}>{model.detail}</span>
                  </button>
                ))}
              </div>
            )}
          </section>
        ))}
      </div>
    </StudioBlock>
  );
}
