// Renaming in place: the RENAME button turns into a field; Enter or leaving it commits a trimmed,
// non-empty, changed name, Escape restores the name and leaves.
import { useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { PillButton } from '../../controls/pill-button/index.ts';
import { chartTexts } from '../model/texts.ts';

export interface Rename {
  /** The field while renaming, else null. */
  field: ReactNode;
  button: ReactNode;
}

export function useRename(name: string, commit: (name: string) => void, label = 'Conversation name'): Rename {
  const [renaming, setRenaming] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const refocus = useRef(false);
  useLayoutEffect(() => {
    if (renaming || !refocus.current) return;
    refocus.current = false;
    button.current?.focus({ preventScroll: true });
  }, [renaming]);
  const field = renaming ? (
    <RenameField
      name={name}
      label={label}
      onDone={(text, refocusButton) => {
        const next = text?.trim() ?? '';
        if (next !== '' && next !== name) commit(next);
        refocus.current = refocusButton;
        setRenaming(false);
      }}
    />
  ) : null;
  return {
    field,
    button: (
      <PillButton ref={button} size="small" className="actions-tile__button" onClick={() => setRenaming(true)}>
        {chartTexts.rename}
      </PillButton>
    ),
  };
}

/** `text` null: Escape, nothing changes. `refocus`: the field was left by a key, not by a click elsewhere. */
function RenameField(props: { name: string; label: string; onDone(text: string | null, refocus: boolean): void }) {
  const field = useRef<HTMLInputElement>(null);
  const finished = useRef(false);
  useLayoutEffect(() => {
    field.current?.focus({ preventScroll: true });
    field.current?.select();
  }, []);
  const finish = (text: string | null, refocus: boolean) => {
    if (finished.current) return;
    finished.current = true;
    props.onDone(text, refocus);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      finish(event.currentTarget.value, true);
    } else if (event.key === 'Escape') {
      // The field's own Escape: the sheet stays open.
      event.preventDefault();
      event.stopPropagation();
      finish(null, true);
    }
  };
  return (
    <input
      ref={field}
      className="actions-tile__field"
      type="text"
      aria-label={props.label}
      defaultValue={props.name}
      maxLength={120}
      onKeyDown={onKeyDown}
      onBlur={(event) => finish(event.currentTarget.value, false)}
    />
  );
}
