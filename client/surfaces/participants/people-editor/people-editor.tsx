// Who a conversation is about and with: asked for when a conversation starts (the patient only,
// skippable) and edited from the title row (everyone, with their roles).
import { useId, useMemo, useState } from 'react';
import type { Participant, ParticipantRole } from '../../../model/participant.ts';
import { PillButton } from '../../controls/pill-button/index.ts';
import { ModalDialog } from '../modal/index.ts';
import {
  checkPeople, participantsOf, peopleTexts, roleLabels, rowsOf, startRowsOf, type FieldNote, type PersonField, type PersonRow,
} from '../model/people.ts';
import '../../controls/text-field/text-field.css';
import './people-editor.css';

export interface PeopleEditorProps {
  mode: 'start' | 'edit';
  workspaceId: string;
  participants: readonly Participant[];
  /** A fresh id for a person added here. */
  newId(): string;
  onSave(participants: Participant[]): void;
  /** Skip, Cancel or Escape. */
  onClose(): void;
  fallbackFocus?: () => void;
}

const FIELDS: { field: PersonField; label: string; hint?: string }[] = [
  { field: 'canonicalName', label: peopleTexts.name },
  { field: 'nickname', label: peopleTexts.nickname },
  { field: 'safeIdentifier', label: peopleTexts.safeIdentifier, hint: peopleTexts.safeIdentifierHint },
];

const OTHER_ROLES: ParticipantRole[] = ['clinician', 'care-team'];

export function PeopleEditor({ mode, workspaceId, participants, newId, onSave, onClose, fallbackFocus }: PeopleEditorProps) {
  const [rows, setRows] = useState<PersonRow[]>(() => (mode === 'start' ? startRowsOf : rowsOf)(participants, newId()));
  const [tried, setTried] = useState(false);
  const check = useMemo(() => checkPeople(rows), [rows]);
  const titleId = useId();
  const shown = mode === 'start' ? rows.filter((row) => row.role === 'patient') : rows;

  const update = (id: string, patch: Partial<PersonRow>) => setRows((current) => current.map((row) => (row.id === id ? { ...row, ...patch } : row)));
  const save = () => {
    setTried(true);
    if (check.errors.length > 0) return;
    onSave(participantsOf(rows, workspaceId));
  };
  const title = mode === 'start' ? peopleTexts.startTitle : peopleTexts.editTitle;

  const form = (
    <form
      className="modal-dialog__body"
      aria-labelledby={titleId}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        save();
      }}
    >
      <h2 id={titleId} className="modal-dialog__title">{title}</h2>
      <p className="modal-dialog__lead">{peopleTexts.startLead}</p>
      {shown.map((row, index) => (
        <PersonFields
          key={row.id}
          row={row}
          first={index === 0}
          notes={[
            ...(tried ? check.errors.map((note) => ({ ...note, tone: 'error' as const })) : []),
            ...check.warnings.map((note) => ({ ...note, tone: 'warning' as const })),
          ].filter((note) => note.rowId === row.id)}
          onChange={(patch) => update(row.id, patch)}
          onRemove={mode === 'edit' && row.role !== 'patient' ? () => setRows((current) => current.filter((other) => other.id !== row.id)) : null}
        />
      ))}
      {mode === 'edit' ? (
        <div>
          <PillButton
            size="small"
            onClick={() => setRows((current) => [...current, { id: newId(), role: 'care-team', canonicalName: '', nickname: '', safeIdentifier: '' }])}
          >
            {peopleTexts.addPerson}
          </PillButton>
        </div>
      ) : null}
      <div className="modal-dialog__actions">
        <PillButton onClick={onClose}>{mode === 'start' ? peopleTexts.skip : peopleTexts.cancel}</PillButton>
        <PillButton type="submit" tone="accent">{peopleTexts.save}</PillButton>
      </div>
    </form>
  );

  // The question a new conversation asks stands beside the composer and takes no focus: typing
  // the first message is an answer too (a conversation with turns is not asked again).
  if (mode === 'start') {
    return (
      <div
        role="dialog"
        aria-label={title}
        className="people-start"
        onKeyDown={(event) => {
          if (event.key !== 'Escape') return;
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }}
      >
        {form}
      </div>
    );
  }
  return (
    <ModalDialog label={title} onClose={onClose} fallbackFocus={fallbackFocus} className="people-editor">
      {form}
    </ModalDialog>
  );
}

interface PersonFieldsProps {
  row: PersonRow;
  first: boolean;
  notes: (FieldNote & { tone: 'error' | 'warning' })[];
  onChange(patch: Partial<PersonRow>): void;
  onRemove: (() => void) | null;
}

function PersonFields({ row, first, notes, onChange, onRemove }: PersonFieldsProps) {
  const id = useId();
  const who = row.role === 'patient' ? peopleTexts.patient : row.canonicalName.trim() || roleLabels[row.role];
  return (
    <fieldset className="person-fields" data-role={row.role}>
      <legend className="person-fields__legend">
        {row.role === 'patient' ? (
          <span>{peopleTexts.patient}</span>
        ) : (
          <select
            className="person-fields__role"
            aria-label={`${peopleTexts.role} of ${who}`}
            value={row.role}
            onChange={(event) => onChange({ role: event.target.value as ParticipantRole })}
          >
            {OTHER_ROLES.map((role) => (
              <option key={role} value={role}>{roleLabels[role]}</option>
            ))}
          </select>
        )}
        {onRemove ? (
          <button type="button" className="person-fields__remove" aria-label={`${peopleTexts.remove} ${who}`} onClick={onRemove}>
            {peopleTexts.remove}
          </button>
        ) : null}
      </legend>
      <div className="person-fields__grid">
        {FIELDS.map(({ field, label, hint }) => {
          const fieldNotes = notes.filter((note) => note.field === field);
          const noteId = `${id}-${field}-note`;
          const isError = fieldNotes.some((note) => note.tone === 'error');
          return (
            <label key={field} className="person-fields__field" data-field={field}>
              <span className="person-fields__label">{label}</span>
              <input
                type="text"
                className="text-field"
                value={row[field]}
                placeholder={hint}
                spellCheck={false}
                autoComplete="off"
                data-autofocus={first && field === 'canonicalName' ? 'true' : undefined}
                aria-label={row.role === 'patient' ? `${label} of the patient` : `${label} of ${who}`}
                aria-invalid={isError ? 'true' : undefined}
                aria-describedby={fieldNotes.length > 0 ? noteId : undefined}
                onChange={(event) => onChange({ [field]: event.target.value })}
              />
              {fieldNotes.length > 0 ? (
                <span id={noteId} className="person-fields__note" data-tone={isError ? 'error' : 'warning'} role={isError ? 'alert' : undefined}>
                  {fieldNotes.map((note) => note.text).join(' ')}
                </span>
              ) : null}
            </label>
          );
        })}
      </div>
    </fieldset>
  );
}
