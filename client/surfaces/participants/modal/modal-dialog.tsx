// A small modal dialog over the conversation: the page behind it is inert, Tab stays inside,
// Escape closes it, and focus goes back where it was when the dialog opened.
import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { firstTabStop, keepTabInside } from '../../controls/modal/modal.browser.ts';
import './modal-dialog.css';

export interface ModalDialogProps {
  label: string;
  /** Escape, or the dialog's own close. */
  onClose(): void;
  /** Where focus goes on closing when the element focused before is gone or was the page. */
  fallbackFocus?: () => void;
  className?: string;
  children: ReactNode;
}

export function ModalDialog({ label, onClose, fallbackFocus, className, children }: ModalDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const fallbackRef = useRef(fallbackFocus);
  fallbackRef.current = fallbackFocus;

  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    element.showModal();
    firstTabStop(element)?.focus();
    return () => {
      element.close();
      // Restored after the commit, when the element that opened the dialog is back in reach.
      requestAnimationFrame(() => {
        if (before && before.isConnected && before !== document.body) before.focus({ preventScroll: true });
        else fallbackRef.current?.();
      });
    };
  }, []);

  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const onCancel = (event: Event) => {
      event.preventDefault();
      closeRef.current();
    };
    element.addEventListener('cancel', onCancel);
    return () => element.removeEventListener('cancel', onCancel);
  }, []);

  return (
    <dialog
      ref={dialog}
      className={['modal-dialog', className].filter(Boolean).join(' ')}
      aria-label={label}
      onKeyDown={(event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          event.stopPropagation();
          closeRef.current();
          return;
        }
        keepTabInside(event.nativeEvent, event.currentTarget);
      }}
    >
      {children}
    </dialog>
  );
}
