export { PersonaFigure, type PersonaFigureProps } from './persona-figure.tsx';
