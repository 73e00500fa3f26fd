// What the persona is best at, what it is told before every reply, and how long it answers.
import type { Persona, ResponseStyle } from '../../../../model/persona.ts';
import { personaLimits } from '../../../../conversation/personas/validate.ts';
import { ChoiceGroup } from '../../../controls/choice-group/index.ts';
import { TextArea } from '../../../controls/text-field/index.ts';
import { edits, type PersonaEdit } from '../studio-model.ts';
import { instructionsTabTexts as t } from '../studio-texts.ts';
import { StudioBlock } from './block.tsx';

export function InstructionsTab(props: { draft: Persona; onEdit(change: PersonaEdit): void }) {
  const { draft, onEdit } = props;
  return (
    <div className="studio-tab">
      <StudioBlock heading={t.descriptionHeading} line={t.descriptionLine}>
        <TextArea label="Persona description" rows={3} maxLength={personaLimits.summary} value={draft.summary} onChange={(v) => onEdit(edits.summary(v))} />
      </StudioBlock>
      <StudioBlock heading={t.instructionsHeading} line={t.instructionsLine}>
        <TextArea
          label="Persona instructions"
          rows={9}
          maxLength={personaLimits.instructions}
          value={draft.voice.systemPrompt}
          onChange={(v) => onEdit(edits.instructions(v))}
        />
      </StudioBlock>
      <StudioBlock heading={t.rhythmHeading}>
        <ChoiceGroup<ResponseStyle>
          label={t.rhythmHeading}
          value={draft.voice.responseStyle}
          choices={t.rhythms.map((value) => ({ value, label: value }))}
          onChange={(style) => onEdit(edits.responseStyle(style))}
        />
      </StudioBlock>
    </div>
  );
}
