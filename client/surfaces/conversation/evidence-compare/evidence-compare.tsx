// The comparison controls over the thread: once two or more selected items carry a ready evidence
// source, a button offers to compare them, and opens the bar that sets the sources side by side
// with what they agree and differ on. "Return to thread" or Escape closes the bar; Escape with
// the bar closed clears the selection. The bar leaves the thread where it is: nothing is scrolled
// or re-laid out, the cards that are not compared only fade behind it.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { EvidenceSource } from '../../../model/workspace.ts';
import {
  agreementText,
  canCompare,
  compareLabel,
  comparingText,
  comparisonDigest,
  differencesText,
  EVIDENCE_COMPARISON,
  RETURN_TO_THREAD,
  selectedSources,
} from './digest.ts';
import type { ThreadSelection } from './selection.ts';
import '../../tokens.css';
import './evidence-compare.css';

export interface EvidenceCompareProps {
  conversationId: string;
  objects: readonly ConversationObject[];
  selection: ThreadSelection;
  /** Where the layer stands in the frame: above the composer, as wide as it. */
  place: { left: number; width: number; bottom: number };
  /** Another surface owns the scene (a composer menu, a search): the controls step aside, the selection stays. */
  suspended: boolean;
}

function locatorCount(source: EvidenceSource): string {
  const count = Array.isArray(source.locators) ? source.locators.length : 0;
  if (count === 0) return 'no locators';
  return count === 1 ? '1 locator' : `${count} locators`;
}

function SourceChip({ source, index }: { source: EvidenceSource; index: number }) {
  const ready = source.lifecycle === 'ready';
  return (
    <li className="evidence-source" data-ready={ready ? 'true' : undefined}>
      <span className="evidence-source__index" aria-hidden="true">{index + 1}</span>
      <span className="evidence-source__text">
        <span className="evidence-source__name">{source.name?.trim() || source.id}</span>
        <span className="evidence-source__detail">
          {[typeof source.mediaType === 'string' && source.mediaType !== '' ? source.mediaType : 'unknown media', locatorCount(source), ready ? 'ready' : String(source.lifecycle ?? 'unknown')].join(' · ')}
        </span>
      </span>
    </li>
  );
}

export function EvidenceCompare({ conversationId, objects, selection, place, suspended }: EvidenceCompareProps) {
  const keys = useSyncExternalStore(selection.subscribe, selection.getSnapshot);
  const selected = useMemo(() => new Set(keys), [keys]);
  const sources = useMemo(() => selectedSources(objects, selected), [objects, selected]);
  const comparable = canCompare(sources);
  const [open, setOpen] = useState(false);
  const bar = useRef<HTMLElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const refocusButton = useRef(false);

  useEffect(() => selection.setObjects(objects), [selection, objects]);

  // Another conversation starts with nothing selected.
  useEffect(() => {
    selection.clear();
    setOpen(false);
  }, [selection, conversationId]);

  // A selection that can no longer be compared takes the bar with it, and so does another owner.
  useEffect(() => {
    if (!comparable || suspended) setOpen(false);
  }, [comparable, suspended]);

  useEffect(() => {
    if (open) bar.current?.focus({ preventScroll: true });
    else if (refocusButton.current) {
      refocusButton.current = false;
      button.current?.focus({ preventScroll: true });
    }
  }, [open]);

  // Escape is this layer's only when nothing nearer the focus has taken it.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || suspended) return;
      if (open) {
        event.preventDefault();
        refocusButton.current = true;
        setOpen(false);
      } else if (selection.getSnapshot().length > 0) {
        event.preventDefault();
        selection.clear();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, selection, suspended]);

  if (keys.length === 0 || suspended) return null;
  const digest = comparisonDigest(sources.compared);
  const style = { left: `${place.left}px`, width: `${place.width}px`, bottom: `${place.bottom}px` };

  if (open && comparable) {
    return (
      <div className="evidence-compare" data-open="true" style={style}>
        <section ref={bar} className="evidence-bar" role="region" aria-label={EVIDENCE_COMPARISON} tabIndex={-1}>
          <header className="evidence-bar__head">
            <span className="evidence-bar__eyebrow">{EVIDENCE_COMPARISON}</span>
            <button
              type="button"
              className="evidence-bar__return"
              onClick={() => {
                refocusButton.current = true;
                setOpen(false);
              }}
            >
              {RETURN_TO_THREAD}
            </button>
          </header>
          <p className="evidence-bar__title">{comparingText(digest.count)}</p>
          <p className="evidence-bar__digest">
            <span className="evidence-bar__agreement" data-agree={digest.allReady ? 'true' : 'false'}>
              <span className="evidence-bar__dot" aria-hidden="true" />
              Agreement: <strong>{agreementText(digest.allReady)}</strong>
            </span>{' '}
            <span className="evidence-bar__differences">{differencesText(digest)}</span>
          </p>
          <ol className="evidence-bar__sources" aria-label="Compared sources">
            {sources.compared.map((source, index) => (
              <SourceChip key={source.id} source={source} index={index} />
            ))}
          </ol>
        </section>
      </div>
    );
  }

  return (
    <div className="evidence-compare" style={style}>
      <div className="evidence-compare__pill" role="group" aria-label="Selected for comparison" aria-live="polite">
        {comparable ? (
          <button ref={button} type="button" className="evidence-compare__open" onClick={() => setOpen(true)}>
            <svg width="16" height="16" viewBox="0 0 20 20" fill="none" stroke="currentColor" strokeWidth={1.7} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" focusable="false">
              <rect x="3" y="4" width="5.5" height="12" rx="1.6" />
              <rect x="11.5" y="4" width="5.5" height="12" rx="1.6" />
            </svg>
            {compareLabel(digest.count)}
          </button>
        ) : (
          <span className="evidence-compare__count">{keys.length === 1 ? '1 selected' : `${keys.length} selected`}</span>
        )}
        <button type="button" className="evidence-compare__clear" aria-label="Clear the selection" title="Clear the selection (Escape)" onClick={() => selection.clear()}>
          <svg width="14" height="14" viewBox="0 0 20 20" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" aria-hidden="true" focusable="false">
            <path d="M5.5 5.5l9 9M14.5 5.5l-9 9" />
          </svg>
        </button>
      </div>
    </div>
  );
}
