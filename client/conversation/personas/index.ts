// Personas: the built-in set, user personas and their validation, the page's persona store, the
// model coupling and what the composer offers. Pure; the page's adapter is personas.browser.ts.
export { builtInPersonas, builtInPersona, defaultPersona, defaultPersonaId, isBuiltInId } from './built-ins.ts';
export { listPersonas, personaForModel, personaInPlaceOf, resolveActivePersona } from './list.ts';
export { copyOfPersona, newPersona, personaDefaults, personaId, type NewPersonaFields, type PersonaIdSource } from './new-persona.ts';
export { cut, invalidPersonaMessage, personaLimits, validatePersona } from './validate.ts';
export {
  createPersonaStore,
  personaForReplyIn,
  type PersonaSignals,
  type PersonaSnapshot,
  type PersonaStore,
  type SaveResult,
} from './store.ts';
export {
  composerModelFor,
  localReadyDetail,
  localStartDetail,
  offeredPersonaEntries,
  offeredPersonas,
  type LocalChatState,
  type PersonaEntry,
} from './offering.ts';
export { followActivePersona, type LocalFollower } from './follow-local.ts';
export { replyPersonasOf, type ReplyPersonas } from './reply-source.ts';
export { personaPreamble, skillsCatalogue, type PersonaSkill } from '../prompt/persona-preamble.ts';
