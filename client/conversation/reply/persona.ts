// Which persona speaks for a reply: the active one when it uses the requested model, else the
// first built-in persona using that model, else the default persona.
import type { PromptPersona } from '../prompt/persona-preamble.ts';

/** What a reply reads of a persona: the preamble's fields, its id and its model. */
export interface ReplyPersona extends PromptPersona {
  id: string;
  runtime: PromptPersona['runtime'] & { modelId: string };
}

/** Where the personas come from; the persona registry provides one. */
export interface PersonaSource {
  active(): ReplyPersona | null;
  /** In built-in order. */
  builtIns(): readonly ReplyPersona[];
}

export const DEFAULT_PERSONA_ID = 'zevoz';

/**
 * The default persona as a reply needs it, for a page built without the persona registry: every
 * reply then speaks with its voice, as the fallback rule would have it anyway.
 */
export const defaultReplyPersona: ReplyPersona = Object.freeze({
  id: DEFAULT_PERSONA_ID,
  voice: {
    systemPrompt: 'Be perceptive, grounded, and easy to work with. Explain what you notice and what remains uncertain.',
    responseStyle: 'balanced',
  },
  runtime: { modelId: 'gemini_eu', thinkingLevel: 'balanced' },
  loadout: { skills: [{ id: 'source-scout' }] },
  context: { conversationMemory: 'thread' },
} satisfies ReplyPersona);

export const builtInPersonaSource: PersonaSource = {
  active: () => null,
  builtIns: () => [defaultReplyPersona],
};

export function choosePersona(source: PersonaSource, modelId: string): ReplyPersona {
  const active = source.active();
  if (active && active.runtime.modelId === modelId) return active;
  const builtIns = source.builtIns();
  return (
    builtIns.find((persona) => persona.runtime.modelId === modelId) ??
    builtIns.find((persona) => persona.id === DEFAULT_PERSONA_ID) ??
    defaultReplyPersona
  );
}
