export { EvidenceBoxes, hasEvidenceBoxes } from './evidence-boxes.tsx';
