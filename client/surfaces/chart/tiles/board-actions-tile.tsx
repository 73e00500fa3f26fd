// Actions on a library board: its grouping and viewer mode, renaming it, and deleting it (never the
// Library home) after a second press.
import { libraryChromeOf } from '../../../boards/workspace.ts';
import type { LibraryChrome } from '../../../model/workspace.ts';
import { LabelText } from '../../controls/label-text/index.ts';
import { PillButton } from '../../controls/pill-button/index.ts';
import { useWorkspaceSession } from '../../services/index.ts';
import { nextGrouping, nextViewer, type BoardDigest } from '../model/board-digest.ts';
import { chartTexts } from '../model/texts.ts';
import { DeleteButton } from './actions-tile.tsx';
import { useRename } from './rename-field.tsx';

export function BoardActionsTile({ digest, onCloseChart }: { digest: BoardDigest; onCloseChart(): void }) {
  const { board } = useWorkspaceSession();
  const id = digest.workspaceId;
  const rename = useRename(digest.name, (next) => board.renameLibraryBoard(id, next), 'Board name');
  // Read at the press, so two quick presses step from what the first one set.
  const change = (patch: (current: LibraryChrome) => Partial<LibraryChrome>) => {
    const record = board.getSnapshot().workspaces.find((workspace) => workspace.id === id);
    if (!record) return;
    const current = libraryChromeOf(record);
    board.setLibraryChrome(id, { ...current, ...patch(current) });
  };
  return (
    <div className="actions-tile">
      <LabelText className="chart-tile__eyebrow">{chartTexts.actions}</LabelText>
      {rename.field ?? (
        <div className="actions-tile__buttons">
          <PillButton size="small" className="actions-tile__button" onClick={() => change((c) => ({ groupingMode: nextGrouping(c.groupingMode) }))}>
            GROUP · {digest.groupingMode.toUpperCase()}
          </PillButton>
          <PillButton size="small" className="actions-tile__button" onClick={() => change((c) => ({ viewerMode: nextViewer(c.viewerMode) }))}>
            VIEWER · {digest.viewerMode.toUpperCase()}
          </PillButton>
          {rename.button}
          {digest.home ? null : (
            <DeleteButton
              onConfirm={() => {
                if (board.deleteLibraryBoard(id)) onCloseChart();
              }}
            />
          )}
        </div>
      )}
    </div>
  );
}
