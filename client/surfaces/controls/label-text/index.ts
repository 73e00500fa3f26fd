export { LabelText, labelTextClass } from './label-text.tsx';
