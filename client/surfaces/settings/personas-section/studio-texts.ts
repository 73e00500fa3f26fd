// The persona studio's own words, kept exactly, in one place.
import type { ConversationMemory, ProjectInstructions, ResponseStyle, Silhouette, Temperament, ThinkingLevel } from '../../../model/persona.ts';

export const rowTexts = Object.freeze({
  heading: 'Your personas',
  newPersona: 'New persona',
  newPersonaTag: 'MAKE YOURS',
  builtInTag: 'ORIGINAL',
  userTag: 'YOURS',
});

export const studioTexts = Object.freeze({
  studioOf: (name: string) => `${name} studio`,
  changeAppearance: (name: string) => `Change ${name} appearance`,
  nameLabel: 'Persona name',
  roleLabel: 'Persona subtitle',
  useCaption: 'Use persona',
  useLabel: (name: string) => `Use ${name}`,
  save: 'Save changes',
  saved: 'Saved',
  allSaved: 'All changes saved.',
  unsaved: 'You have unsaved changes.',
  archive: 'Archive persona',
  archiveHeading: 'ARCHIVE · RESTORABLE',
  restore: 'Restore',
  tabsLabel: 'Persona studio sections',
  unreadable: (count: number) =>
    count === 1
      ? 'One stored persona could not be read. It is kept as it was.'
      : `${count} stored personas could not be read. They are kept as they were.`,
  storageUnreadable: 'Your saved personas could not be read, so changes made now last only until the app closes.',
});

export const thinkingLabels: Readonly<Record<ThinkingLevel, { label: string; detail: string }>> = Object.freeze({
  quick: { label: 'Quick', detail: 'Respond with less deliberation' },
  balanced: { label: 'Balanced', detail: 'A practical everyday pace' },
  deep: { label: 'Deep', detail: 'Spend more time on difficult work' },
});

export const silhouetteOptions: readonly { value: Silhouette; label: string; detail: string }[] = Object.freeze([
  { value: 'bloom', label: 'Bloom', detail: 'Open and approachable' },
  { value: 'spark', label: 'Spark', detail: 'Quick and energetic' },
  { value: 'orbit', label: 'Orbit', detail: 'Measured and analytical' },
  { value: 'stone', label: 'Stone', detail: 'Grounded and direct' },
]);

export const colourOptions: readonly { value: string; label: string }[] = Object.freeze([
  { value: '#7f3843', label: 'Mulberry' },
  { value: '#4d9ca3', label: 'Tide' },
  { value: '#d48652', label: 'Apricot' },
  { value: '#7d6fc3', label: 'Iris' },
  { value: '#c96e5c', label: 'Coral' },
  { value: '#4f9c7a', label: 'Moss' },
  { value: '#77756d', label: 'Stone' },
]);

export const temperamentOptions: readonly { value: Temperament; label: string; detail: string }[] = Object.freeze([
  { value: 'warm', label: 'Supportive', detail: 'Patient, encouraging, and human' },
  { value: 'bright', label: 'Energetic', detail: 'Curious, lively, and fast-moving' },
  { value: 'calm', label: 'Measured', detail: 'Steady, thoughtful, and low-pressure' },
  { value: 'direct', label: 'Straightforward', detail: 'Concise, candid, and decisive' },
]);

export const appearanceTexts = Object.freeze({
  heading: 'Change the icon',
  hint: 'Hover an option to preview it on the same character.',
  close: 'Close appearance editor',
  shape: 'SHAPE',
  shapeGroup: 'Persona shape',
  colour: 'COLOR',
  colourGroup: 'Persona color',
  style: 'STYLE',
  styleGroup: 'Interaction style',
});

export const modelTabTexts = Object.freeze({
  cloudHeading: 'EDEN AI',
  cloudLine: 'The four reviewed cloud models available in Rovora.',
  models: (count: number) => `${count} MODELS`,
  thinkingHeading: 'THINKING LEVEL',
  footnote:
    'Each persona keeps its own exact local runtime and model. Using that persona restores its target; credentials and machine paths are never stored with it.',
});

export const localTexts = Object.freeze({
  heading: 'ON THIS MAC',
  line: 'Auto-discovered from Native MLX, Ollama, and LM Studio—even when a server is not running yet.',
  ready: 'Ready',
  installEngine: 'Install engine to run',
  foundStart: 'Found · start to run',
  noModels: 'No models found',
  readyNow: 'Ready now',
  installed: 'Installed',
  selecting: 'Selecting…',
  empty: 'Nothing installed here yet. Connections can set this runtime up for you.',
  missing: (model: string) => `${model} is saved on this persona but was not found. Reconnect its library or choose another model.`,
});

export const skillsTabTexts = Object.freeze({
  version: (revision: string) => `V${revision}`,
  footnote: 'Persona skills are version-pinned instruction modules. They are separate from saved conversation routines.',
});

export const instructionsTabTexts = Object.freeze({
  descriptionHeading: 'DESCRIPTION',
  descriptionLine: 'A short explanation of what this persona is best at.',
  instructionsHeading: 'PERSONA INSTRUCTIONS',
  instructionsLine: 'Applied to every reply from this persona. Product safety and clinical policy remain above this layer.',
  rhythmHeading: 'RESPONSE RHYTHM',
  rhythms: ['concise', 'balanced', 'expansive'] as readonly ResponseStyle[],
});

export const contextTabTexts = Object.freeze({
  memoryHeading: 'CONVERSATION MEMORY',
  memoryLine: 'Continue with the current thread, or let this persona start fresh each time it is selected.',
  memories: ['thread', 'fresh'] as readonly ConversationMemory[],
  projectHeading: 'PROJECT INSTRUCTIONS',
  projectLine: 'Project-aware hosts are not connected in this build yet, so this preference is shown but cannot be changed here.',
  projectChoices: ['include', 'exclude'] as readonly ProjectInstructions[],
  folderHeading: 'WORKING FOLDER',
  folderLine: 'No working folder is shared with chat in this build.',
});

export const reviewTexts = Object.freeze({
  policy: ['01', 'Product policy', 'Locked · safety and privacy rules stay above every persona.'] as const,
  instructionsTitle: (name: string) => `${name} instructions`,
  noInstructions: 'No additional behavior instructions.',
  skills: 'Skills',
  noSkills: 'No skills selected.',
  context: ['04', 'Context', 'Project instructions and working-folder context are not connected in this build.'] as const,
  conversation: 'Conversation',
  thread: 'Current thread and the next user turn.',
  fresh: 'A fresh conversation and the next user turn.',
});

/** "Balanced" for a level that is none of the three. */
export function thinkingLabel(level: unknown): string {
  return typeof level === 'string' && Object.hasOwn(thinkingLabels, level) ? thinkingLabels[level as ThinkingLevel].label : 'Balanced';
}

/** "Personal" for a temperament that is none of the four. */
export function temperamentLabel(temperament: unknown): string {
  return temperamentOptions.find((o) => o.value === temperament)?.label ?? 'Personal';
}
