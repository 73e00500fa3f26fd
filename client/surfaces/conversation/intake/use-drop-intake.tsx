// Files dropped on the conversation go to its intake with source "drop". While they are dragged
// over it, the first dormant object stands ready as the intent ("Release to inspect …"), and the
// surface shows where a release will land.
import { useEffect, useRef, type RefObject } from 'react';
import type { Intake } from '../../../boards/intake/index.ts';
import type { SceneOwnerName } from '../model/scene-owner.ts';
import { dragEntered, dragLeft, droppedFileNames, dropped, type DragCount } from './drop-gate.ts';

export interface DropIntakeDeps {
  root: RefObject<HTMLElement | null>;
  intake: Intake<File> | null;
  sceneOwner(): SceneOwnerName;
  /** Entering closes find-in-chat or the media browser, which would hide where the files land. */
  closeOwner(owner: 'search' | 'library'): void;
}

export function useDropIntake(deps: DropIntakeDeps): void {
  const latest = useRef(deps);
  latest.current = deps;
  const { root, intake } = deps;

  useEffect(() => {
    const element = root.current;
    if (!element || !intake) return;
    const count: DragCount = { depth: 0 };
    const mark = (on: boolean) => {
      if (on) element.dataset.dropIntent = 'true';
      else delete element.dataset.dropIntent;
    };
    const cancel = () => {
      intake.cancelDragIntent();
      mark(false);
    };
    const onEnter = (event: DragEvent) => {
      const types = [...(event.dataTransfer?.types ?? [])];
      const step = dragEntered(count, latest.current.sceneOwner(), types);
      if (step.kind !== 'begin') return;
      const owner = latest.current.sceneOwner();
      if (owner === 'search' || owner === 'library') latest.current.closeOwner(owner);
      intake.beginDragIntent(types.includes('Files') ? [...(event.dataTransfer?.items ?? [])].map((item) => item.type) : types);
      mark(true);
    };
    const onOver = (event: DragEvent) => {
      if (element.dataset.dropIntent !== 'true') return;
      // Taking the drag over is what makes the page, not the window, receive the drop.
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const onLeave = () => {
      if (dragLeft(count).kind === 'cancel') cancel();
    };
    const onDrop = (event: DragEvent) => {
      event.preventDefault();
      const files = [...(event.dataTransfer?.files ?? [])];
      const named = files.length === 0 ? droppedFileNames(event.dataTransfer?.getData('text/uri-list') ?? '', event.dataTransfer?.getData('text/html') ?? '') : [];
      const step = dropped(count, latest.current.sceneOwner(), files.length, named.length);
      if (step.kind === 'import') {
        mark(false);
        void intake.importFiles(files, 'drop');
      } else if (step.kind === 'unreadable') {
        mark(false);
        intake.importUnreadable(named, 'drop');
      } else {
        cancel();
      }
    };
    element.addEventListener('dragenter', onEnter);
    element.addEventListener('dragover', onOver);
    element.addEventListener('dragleave', onLeave);
    element.addEventListener('drop', onDrop);
    return () => {
      element.removeEventListener('dragenter', onEnter);
      element.removeEventListener('dragover', onOver);
      element.removeEventListener('dragleave', onLeave);
      element.removeEventListener('drop', onDrop);
      intake.cancelDragIntent();
      mark(false);
    };
  }, [root, intake]);
}
