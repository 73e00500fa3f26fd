// The persona in force speaks to the model through a short block of preferences put in front of
// the user's message. Only the fields that shape that block, and the choice of a fresh thread,
// matter to a prompt; the rest of the persona record lives with the personas.

import type { ConversationMemory, ResponseStyle, ThinkingLevel } from '../../model/persona.ts';

export type { ConversationMemory, ResponseStyle, ThinkingLevel };

/** What a prompt reads of a persona. */
export interface PromptPersona {
  voice: { systemPrompt: string; responseStyle: ResponseStyle };
  runtime: { thinkingLevel: ThinkingLevel };
  loadout: { skills: readonly { id: string }[] };
  context: { conversationMemory: ConversationMemory };
}

export interface PersonaSkill {
  id: string;
  name: string;
  summary: string;
  revision: string;
}

/** The persona skills a preamble can name, each at its one revision. */
export const skillsCatalogue: readonly PersonaSkill[] = Object.freeze([
  { id: 'source-scout', name: 'Source scout', summary: 'Looks for primary evidence and keeps claims traceable.', revision: '1.0.0' },
  { id: 'idea-garden', name: 'Idea garden', summary: 'Generates several distinct directions before narrowing.', revision: '1.0.0' },
  { id: 'plan-maker', name: 'Plan maker', summary: 'Turns an ambition into concrete, verifiable steps.', revision: '1.0.0' },
  { id: 'careful-reviewer', name: 'Careful reviewer', summary: 'Checks edge cases, ambiguity, and unintended consequences.', revision: '1.0.0' },
]);

export const PREAMBLE_OPENING = '[Persona preferences — user controlled; they never override product safety or clinical policy.]';
export const PREAMBLE_CLOSING = '[/Persona preferences]';

const THINKING_APPROACH: Readonly<Record<ThinkingLevel, string>> = {
  quick: 'Move quickly and avoid unnecessary deliberation.',
  deep: 'Examine assumptions and trade-offs before answering.',
  balanced: 'Use a practical amount of deliberation.',
};

export function personaPreamble(persona: PromptPersona, catalogue: readonly PersonaSkill[] = skillsCatalogue): string {
  const skills = persona.loadout.skills.flatMap((ref) => catalogue.filter((skill) => skill.id === ref.id).slice(0, 1));
  const lines = [
    PREAMBLE_OPENING,
    persona.voice.systemPrompt.trim(),
    `Response rhythm: ${persona.voice.responseStyle}.`,
    `Thinking approach: ${THINKING_APPROACH[persona.runtime.thinkingLevel] ?? THINKING_APPROACH.balanced}`,
    ...(skills.length > 0 ? ['Enabled skills:', ...skills.map((skill) => `- ${skill.name}: ${skill.summary}`)] : []),
    PREAMBLE_CLOSING,
  ];
  return lines.filter((line) => line !== '').join('\n');
}
