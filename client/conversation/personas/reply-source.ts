// The personas as the reply controller asks for them: the active one, and the built-ins in
// their order with a user copy standing in where it has taken a built-in's place, so that the
// controller's "first built-in on the reply's model" finds the persona the user sees there.
import type { Persona } from '../../model/persona.ts';
import { builtInPersonas } from './built-ins.ts';
import { personaInPlaceOf } from './list.ts';
import type { PersonaStore } from './store.ts';

export interface ReplyPersonas {
  active(): Persona;
  builtIns(): readonly Persona[];
}

export function replyPersonasOf(store: Pick<PersonaStore, 'getSnapshot'>): ReplyPersonas {
  return {
    active: () => store.getSnapshot().active,
    builtIns: () => {
      const { listed } = store.getSnapshot();
      return builtInPersonas.map((builtIn) => personaInPlaceOf(builtIn.id, listed) ?? builtIn);
    },
  };
}
