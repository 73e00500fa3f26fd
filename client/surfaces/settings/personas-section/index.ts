export { PersonasSection } from './personas-section.tsx';
