// Personas for any surface: the page's persona snapshot and a persona's figure. The store itself
// (activate, choose a persona or a model, the persona of a reply) is `useServices().personas`.
export { usePersonas } from './use-personas.tsx';
export { PersonaFigure, type PersonaFigureProps } from './persona-figure/index.ts';
