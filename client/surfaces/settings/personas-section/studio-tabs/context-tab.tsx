// What a reply from this persona sees: the thread or a fresh start. The other two choices are
// stored but not connected in this build, and say so.
import type { ConversationMemory, Persona, ProjectInstructions } from '../../../../model/persona.ts';
import { ChoiceGroup } from '../../../controls/choice-group/index.ts';
import { edits, type PersonaEdit } from '../studio-model.ts';
import { contextTabTexts as t } from '../studio-texts.ts';
import { StudioBlock } from './block.tsx';

export function ContextTab(props: { draft: Persona; onEdit(change: PersonaEdit): void }) {
  const { draft, onEdit } = props;
  return (
    <div className="studio-tab">
      <StudioBlock heading={t.memoryHeading} line={t.memoryLine}>
        <ChoiceGroup<ConversationMemory>
          label={t.memoryHeading}
          value={draft.context.conversationMemory}
          choices={t.memories.map((value) => ({ value, label: value }))}
          onChange={(memory) => onEdit(edits.memory(memory))}
        />
      </StudioBlock>
      <StudioBlock heading={t.projectHeading} line={t.projectLine}>
        <ChoiceGroup<ProjectInstructions>
          label={t.projectHeading}
          disabled
          value={draft.context.projectInstructions}
          choices={t.projectChoices.map((value) => ({ value, label: value }))}
          onChange={() => {}}
        />
      </StudioBlock>
      <StudioBlock heading={t.folderHeading} line={t.folderLine} />
    </div>
  );
}
