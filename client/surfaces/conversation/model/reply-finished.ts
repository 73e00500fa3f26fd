// "Reply finished", said once for each reply that was seen running here and then completed.
// Worked out while rendering, so the render that shows a reply finished announces it in the same
// commit instead of an effect committing again after it.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';

export interface FinishWatch {
  /** Replies seen pending or streaming that have not completed yet. */
  running: ReadonlySet<string>;
  /** How many completions were announced; each one is a new announcement. */
  announced: number;
}

export const initialFinishWatch: FinishWatch = Object.freeze({ running: new Set<string>(), announced: 0 });

/** The watch after these objects; the very same watch when nothing started or completed. */
export function watchReplies(watch: FinishWatch, objects: readonly ConversationObject[]): FinishWatch {
  let running: Set<string> | null = null;
  let announced = watch.announced;
  const edit = () => (running ??= new Set(watch.running));
  for (const object of objects) {
    if (object.authorRole !== 'assistant' || object.conversationProjection.kind === 'tool') continue;
    const id = object.conversationProjection.parentTurnId;
    const status = object.generation?.status;
    const seen = (running ?? watch.running).has(id);
    if ((status === 'pending' || status === 'streaming') && !seen) edit().add(id);
    else if (status === 'complete' && seen) {
      edit().delete(id);
      announced += 1;
    }
  }
  return running === null ? watch : { running, announced };
}
