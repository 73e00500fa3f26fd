// The board's notice (a deletion with its "Undo"), wherever the window puts it.
import { useBoard, useMainWindow } from '../navigation-context.tsx';
import './toast.css';

export function BoardToast(props: { placement?: 'inline' | 'window' }) {
  const { board } = useMainWindow();
  const toast = useBoard((state) => state.toast);
  if (!toast) return null;
  return (
    <div key={toast.id} className="board-toast" data-placement={props.placement ?? 'inline'} role="status" aria-live="polite">
      <span className="board-toast__text">{toast.text}</span>
      {toast.actionLabel ? (
        <button type="button" className="board-toast__action" onClick={() => board.actOnToast()}>
          {toast.actionLabel}
        </button>
      ) : null}
    </div>
  );
}
