// The studio of the selected persona: its figure and names, how it is used and saved, and the
// five tabs of what it is.
import { useEffect, useRef, type CSSProperties } from 'react';
import type { CatalogueModel } from '../../../../connections/catalogue.ts';
import { catalogueModel } from '../../../../connections/catalogue.ts';
import { personaLimits } from '../../../../conversation/personas/validate.ts';
import { PillButton } from '../../../controls/pill-button/index.ts';
import { Switch } from '../../../controls/switch/index.ts';
import { TextField } from '../../../controls/text-field/index.ts';
import { PersonaFigure } from '../../../personas/index.ts';
import { AppearanceEditor } from '../appearance-editor/index.ts';
import type { LocalBlockView } from '../local-block.ts';
import { edits, shownAppearance, type Studio, type StudioState } from '../studio-model.ts';
import { studioTexts, temperamentLabel, thinkingLabel } from '../studio-texts.ts';
import { StudioTabs } from '../studio-tabs/index.ts';
import './studio.css';

export function metaLine(draft: StudioState['draft']): string {
  const model = draft.runtime.localModel?.model ?? catalogueModel(draft.runtime.modelId).name;
  return `${model} · ${thinkingLabel(draft.runtime.thinkingLevel)} thinking · ${temperamentLabel(draft.appearance.temperament)} style`;
}

export function StudioCard(props: { state: StudioState; studio: Studio; offeredModels: readonly CatalogueModel[]; local: LocalBlockView | null }) {
  const { state, studio } = props;
  const { draft } = state;
  const user = draft.source === 'user';
  const figureRef = useRef<HTMLButtonElement>(null);
  const editorRef = useRef<HTMLDivElement>(null);

  const closeEditor = () => {
    studio.closeAppearance();
    figureRef.current?.focus({ preventScroll: true });
  };

  // A press anywhere outside the editor and its figure puts the editor away.
  useEffect(() => {
    if (!state.appearanceOpen) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (editorRef.current?.contains(target) || figureRef.current?.contains(target)) return;
      studio.closeAppearance();
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, [state.appearanceOpen, studio]);

  return (
    <section className="studio" aria-label={studioTexts.studioOf(draft.name)} style={{ '--persona-accent': draft.appearance.accent } as CSSProperties}>
      <div className="studio__identity">
        <div className="studio__figure-wrap">
          <button
            ref={figureRef}
            type="button"
            className="studio__figure"
            aria-label={studioTexts.changeAppearance(draft.name)}
            aria-expanded={state.appearanceOpen}
            onClick={() => (state.appearanceOpen ? closeEditor() : studio.openAppearance())}
          >
            <PersonaFigure appearance={shownAppearance(state)} size={150} />
          </button>
          {state.appearanceOpen && (
            <div ref={editorRef} className="studio__editor">
              <AppearanceEditor
                appearance={draft.appearance}
                onPreview={(preview) => studio.setPreview(preview)}
                onChoose={(choice) => {
                  studio.setPreview(null);
                  studio.edit(edits.appearance(choice));
                }}
                onClose={closeEditor}
              />
            </div>
          )}
        </div>
        <div className="studio__names">
          <TextField
            variant="inline"
            className="studio__name"
            label={studioTexts.nameLabel}
            maxLength={personaLimits.name}
            value={draft.name}
            onChange={(name) => studio.edit(edits.name(name))}
          />
          <TextField
            variant="inline"
            className="studio__role"
            label={studioTexts.roleLabel}
            maxLength={personaLimits.role}
            value={draft.role}
            onChange={(role) => studio.edit(edits.role(role))}
          />
          <p className="studio__meta">{metaLine(draft)}</p>
        </div>
        <div className="studio__actions">
          <Switch checked={state.active} caption={studioTexts.useCaption} label={studioTexts.useLabel(draft.name)} onChange={() => void studio.toggleUse()} />
          {user && (
            <PillButton tone="accent" disabled={state.saved} onClick={() => studio.save()}>
              {state.saved ? studioTexts.saved : studioTexts.save}
            </PillButton>
          )}
        </div>
      </div>

      <div className="studio__work">
        <StudioTabs
          tab={state.tab}
          draft={draft}
          offeredModels={props.offeredModels}
          local={props.local}
          onTab={(tab) => studio.setTab(tab)}
          onEdit={(change) => studio.edit(change)}
        />
      </div>

      {user && (
        <footer className="studio__footer">
          <span className="studio__save-state" role="status" data-saved={state.saved ? 'true' : 'false'}>
            <span className="studio__save-dot" aria-hidden="true" />
            {state.saved ? studioTexts.allSaved : studioTexts.unsaved}
          </span>
          <PillButton tone="danger" onClick={() => studio.archive()}>
            {studioTexts.archive}
          </PillButton>
        </footer>
      )}
    </section>
  );
}
