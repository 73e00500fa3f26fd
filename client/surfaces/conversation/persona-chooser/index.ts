export { PersonaChooser, CHOOSE_PERSONA, personaButtonLabel, personaOptionLabel } from './persona-chooser.tsx';
