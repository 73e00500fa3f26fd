// One reply's prompt: the branch under the edition's budget, the persona's preamble in front of
// the message being answered, and then one de-identification pass over everything that is sent.
import type { Turn } from '../../model/turn.ts';
import type { ChatMessage } from '../stream/types.ts';
import type { EditionProfile, ExperienceMode } from '../../frame/edition.ts';
import { promptProfileFor, promptTokenBudget } from '../../frame/edition.ts';
import {
  deidentifyForProfile, type DeidentifyTools, type RedactionEntry, type RedactionParticipant, type UnregisteredPerson,
} from '../../privacy/deidentify.ts';
import { buildBranchMessages, estimateTokens, type TrimReport } from './budget.ts';
import { personaPreamble, type PromptPersona } from './persona-preamble.ts';

export interface AssembledPrompt {
  /** De-identified, ready to send. */
  messages: ChatMessage[];
  /** Held for the life of the reply, to turn placeholders back into what they replaced. */
  redactions: RedactionEntry[];
  /** People replaced who are no participant, for the surface to offer registering. */
  unregisteredPeople: UnregisteredPerson[];
  trimReport: TrimReport;
}

export interface AssemblyOptions extends Omit<DeidentifyTools, 'keepInClear'> {
  /** The active experience: the doctor experience always replaces nicknames too. */
  experience?: ExperienceMode | null;
  /** Finds the clinician chose to send as written, in this one message only. */
  keepInClear?: KeptInClear | null;
}

export interface KeptInClear {
  turnId: string;
  /** Originals of finds that are no participant's name, in any letter case. */
  originals: readonly string[];
}

export function assembleChatPrompt(
  turns: readonly Turn[],
  leafTurnId: string,
  profile: EditionProfile,
  participants: readonly RedactionParticipant[],
  persona: PromptPersona | null,
  options: AssemblyOptions = {},
): AssembledPrompt {
  const preamble = persona ? personaPreamble(persona) : '';
  const preambleTokens = estimateTokens(preamble);

  let branch: readonly Turn[] = turns;
  if (persona?.context.conversationMemory === 'fresh') {
    const leaf = turns.find((turn) => turn.id === leafTurnId);
    branch = leaf ? [{ ...leaf, parentTurnId: null }] : [];
  }

  const { messages, trimReport } = buildBranchMessages(branch, {
    leafTurnId,
    systemPrompt: null,
    tokenBudget: promptTokenBudget(profile, preambleTokens),
  });

  if (preamble !== '') {
    const leafMessage = messages.find((message) => message.turnId === leafTurnId && message.role === 'user');
    // With no such message the preamble is not sent, though the budget was still set aside for it.
    if (leafMessage) {
      leafMessage.content = `${preamble}\n\n${leafMessage.content}`;
      trimReport.estimatedTokensSent += preambleTokens;
    }
  }

  const redactionProfile = promptProfileFor(profile, options.experience ?? null);
  const kept = options.keepInClear;
  const keptAt = kept ? messages.findIndex((message) => message.turnId === kept.turnId && message.role === 'user') : -1;
  const { messages: sent, redactions, unregisteredPeople } = deidentifyForProfile(messages, redactionProfile, participants, {
    recogniser: options.recogniser ?? null,
    memo: options.memo,
    ...(kept && keptAt >= 0 ? { keepInClear: new Map([[keptAt, kept.originals]]) } : {}),
  });
  return { messages: sent, redactions, unregisteredPeople, trimReport };
}
