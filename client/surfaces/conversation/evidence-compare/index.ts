export { EvidenceCompare } from './evidence-compare.tsx';
export { SelectControl, SELECT_FOR_COMPARISON } from './select-control.tsx';
export { useItemSelection } from './selection-context.tsx';
export { createThreadSelection, type ThreadSelection } from './selection.ts';
