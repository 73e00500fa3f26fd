// The places a source's locators mark on its picture, drawn over it wherever the picture is shown
// whole (the thread's card and the focus view); positions are fractions of the picture.
import type { EvidenceSource } from '../../../model/workspace.ts';
import { evidenceBoxes } from '../../../privacy/participants.ts';
import './evidence-boxes.css';

export function EvidenceBoxes({ source }: { source: Pick<EvidenceSource, 'locators'> | undefined }) {
  const boxes = source ? evidenceBoxes(source) : [];
  if (boxes.length === 0) return null;
  return (
    <>
      {boxes.map(({ locatorId, label, bbox }) => (
        <span
          key={locatorId}
          className="evidence-box"
          role="img"
          aria-label={label}
          style={{ left: `${bbox.left * 100}%`, top: `${bbox.top * 100}%`, width: `${bbox.width * 100}%`, height: `${bbox.height * 100}%` }}
        />
      ))}
    </>
  );
}

export const hasEvidenceBoxes = (source: Pick<EvidenceSource, 'locators'> | undefined): boolean => source !== undefined && evidenceBoxes(source).length > 0;
