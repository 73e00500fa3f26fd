// Binds the conversation surface to the intakes of its conversations: made once per page, each
// conversation's intake on the first use after its draft has loaded (the draft's own intake ids
// decide where the numbering goes on), and the attach menu's phase for the current pick.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import { createIntakeRegistry, type Intake, type IntakeSnapshot } from '../../../boards/intake/index.ts';
import { pageFileReader } from '../../../boards/intake/file-reader.browser.ts';
import { itemMedia, type VerevuruzItem } from '../../../model/workspace.ts';
import type { DraftSaver } from '../model/draft-saver.ts';
import { pageTimers, prefersReducedMotion } from '../platform/motion.browser.ts';
import { ATTACH_MENU_SETTLE_MS, attachMenuPhase, attachPickStatus, pickStart, type AttachMenuPhase, type AttachPickStatus } from './attach-source.ts';

export interface IntakeBindingDeps {
  conversationId: string;
  drafts: DraftSaver;
  items(): readonly VerevuruzItem[];
  /** The conversation the surface shows now. */
  shownConversationId(): string;
  root: RefObject<HTMLElement | null>;
  focusComposer(): void;
}

export interface IntakeBinding {
  intake: Intake<File> | null;
  snapshot: IntakeSnapshot<File> | null;
  pending: boolean;
}

const IDLE: IntakeSnapshot<File> = Object.freeze({ seeds: [], imports: [], nextGeneration: 0, pending: false, graveyard: [] });
const noSubscription = () => () => undefined;

function focusOnNextFrame(root: RefObject<HTMLElement | null>, selector: string) {
  requestAnimationFrame(() => root.current?.querySelector<HTMLElement>(selector)?.focus({ preventScroll: true }));
}

export function useConversationIntake(deps: IntakeBindingDeps): IntakeBinding {
  const latest = useRef(deps);
  latest.current = deps;
  const { drafts, conversationId } = deps;
  const registry = useMemo(
    () =>
      createIntakeRegistry<File>((id) => {
        const delivered = latest.current.items().filter((item) => item.workspaceId === id).flatMap((item) => itemMedia(item).map((media) => media.id));
        const drafted = (drafts.get(id)?.attachments ?? []).map((attachment) => attachment.id);
        const shown = () => latest.current.shownConversationId() === id;
        return {
          conversationId: id,
          knownMediaIds: [...drafted, ...delivered],
          reader: pageFileReader,
          draft: { get: () => drafts.get(id)?.attachments ?? [], set: (attachments) => drafts.change(id, { attachments }) },
          nextFrame: (run) => void requestAnimationFrame(() => run()),
          timers: pageTimers,
          now: () => Date.now(),
          isActive: shown,
          focusComposer: () => latest.current.focusComposer(),
          focusImport: (mediaId) => focusOnNextFrame(latest.current.root, `[data-intake-object="${CSS.escape(mediaId)}"]`),
          focusAttachment: (mediaId) => focusOnNextFrame(latest.current.root, `[data-draft-attachment="${CSS.escape(mediaId)}"]`),
        };
      }),
    [drafts],
  );
  // No disposal on unmount: an intake lives for the page, and a read still running when the surface
  // goes lands in its conversation's draft all the same.

  useSyncExternalStore(drafts.subscribe, () => drafts.isLoaded(conversationId));
  const intake = drafts.isLoaded(conversationId) ? registry.intakeFor(conversationId) : null;
  const snapshot = useSyncExternalStore(intake?.subscribe ?? noSubscription, () => intake?.getSnapshot() ?? IDLE);
  return { intake, snapshot: intake ? snapshot : null, pending: snapshot.pending };
}

export interface AttachSource {
  phase: AttachMenuPhase;
  status: AttachPickStatus;
  /** Hands the files picked from the menu to the intake. */
  pick(files: readonly File[]): void;
}

/** The attach menu's phase: settling after it opens, reading what was picked, or failed. */
export function useAttachSource(open: boolean, binding: IntakeBinding, close: () => void): AttachSource {
  const [settled, setSettled] = useState(false);
  const [pickFrom, setPickFrom] = useState<number | null>(null);

  useEffect(() => {
    setSettled(false);
    setPickFrom(null);
    if (!open || prefersReducedMotion()) return;
    const timer = window.setTimeout(() => setSettled(true), ATTACH_MENU_SETTLE_MS);
    return () => window.clearTimeout(timer);
  }, [open]);

  const status = attachPickStatus(binding.snapshot?.imports ?? [], open ? pickFrom : null);
  // A pick that has joined the draft in full commits the menu, which closes.
  useEffect(() => {
    if (status.kind === 'done') close();
  }, [status.kind, close]);

  const { intake, snapshot } = binding;
  const pick = useCallback(
    (files: readonly File[]) => {
      if (!intake || files.length === 0) return;
      const from = pickStart(snapshot?.imports ?? []);
      // The imports exist before the menu looks for them, so the pick never reads as already done.
      void intake.importFiles(files, 'picker');
      setPickFrom(from);
    },
    [intake, snapshot],
  );
  // Without motion there is nothing to settle: the menu is engaged from its first frame.
  return { phase: attachMenuPhase(open, settled || prefersReducedMotion(), status), status, pick };
}
