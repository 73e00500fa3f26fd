export { PersonaChooser, CHOOSE_PERSONA, TAP_HINT, personaButtonLabel, personaOptionLabel } from './persona-chooser.tsx';
export { useChooserPhase } from './use-chooser-phase.tsx';
export type { ChooserPhase } from './chooser-phase.ts';
