// One intake per conversation, made on first use and kept while the page lives, so an import
// still being read when the user moves to another conversation lands in its own draft.
import type { Intake, IntakeDeps, IntakeFile } from './intake.ts';
import { createIntake } from './intake.ts';

export interface IntakeRegistry<F extends IntakeFile = IntakeFile> {
  intakeFor(conversationId: string): Intake<F>;
  dispose(): void;
}

export function createIntakeRegistry<F extends IntakeFile>(depsFor: (conversationId: string) => IntakeDeps<F>): IntakeRegistry<F> {
  const intakes = new Map<string, Intake<F>>();
  return {
    intakeFor(conversationId) {
      let intake = intakes.get(conversationId);
      if (!intake) {
        intake = createIntake(depsFor(conversationId));
        intakes.set(conversationId, intake);
      }
      return intake;
    },
    dispose() {
      for (const intake of intakes.values()) intake.dispose();
      intakes.clear();
    },
  };
}
