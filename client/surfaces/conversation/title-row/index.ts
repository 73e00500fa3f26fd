export { TitleRow, type TitleRowProps } from './title-row.tsx';
