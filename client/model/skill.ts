// A saved skill: what a finished conversation was turned into so that it can be run again. Kept
// on the device in its own store; separate from the skills a persona carries.

export type SkillParameterKind = 'single' | 'text';

export interface SkillOption {
  id: string;
  label: string;
}

// Type aliases rather than interfaces: the store keeps any record with an id and a time, and an
// alias fits that open shape where an interface would not.
export type SkillParameter = {
  id: string;
  label: string;
  kind: SkillParameterKind;
  /** Yes and No for "single"; none for "text". */
  options: SkillOption[];
  /** Absent: the parameter is asked each time the skill runs. */
  fixedValue?: string;
};

export type SavedSkill = {
  id: string;
  name: string;
  summary: string;
  steps: string[];
  parameters: SkillParameter[];
  /** The conversation it came from. */
  sourceWorkspaceId: string;
  createdAt: string;
  version: 1;
};
