export { MAKE_INTO_TEMPLATE, MAKE_INTO_TEMPLATE_DETAIL, useMakeIntoTemplate } from './make-into-template.tsx';
