export { BoardToast } from './board-toast.tsx';
