// What the composer offers: one entry per listed persona whose model this installation offers,
// in listed order. A persona on the local model is offered only when some local model is known
// for it, its own or the connection catalogue's current selection.
import type { CatalogueModel } from '../../connections/catalogue.ts';
import { defaultModelId } from '../../connections/catalogue.ts';
import { providerLabel } from '../../connections/registry.ts';
import type { ModelId } from '../../model/catalogue-ids.ts';
import type { Persona, PersonaLocalConnection, PersonaLocalModel } from '../../model/persona.ts';

/** What the connection catalogue knows of local chat. */
export interface LocalChatState {
  selection: PersonaLocalModel | null;
  available(connection: PersonaLocalConnection): boolean;
}

export interface PersonaEntry {
  persona: Persona;
  modelId: ModelId;
  /** The catalogue name, or for local chat the local model's own name. */
  modelName: string;
  detail: string;
  accent: string;
  /** The local model this entry runs on, for local chat. */
  localModel?: PersonaLocalModel;
}

export const localReadyDetail = 'Ready on this computer';
export const localStartDetail = 'Start this connection to chat';

/** The listed personas whose model is offered, as the settings row shows them. */
export function offeredPersonas(listed: readonly Persona[], offeredModelIds: readonly string[]): Persona[] {
  return listed.filter((p) => offeredModelIds.includes(p.runtime.modelId));
}

export function offeredPersonaEntries(
  listed: readonly Persona[],
  offeredModels: readonly CatalogueModel[],
  local: LocalChatState | null,
): PersonaEntry[] {
  const entries: PersonaEntry[] = [];
  for (const persona of listed) {
    const model = offeredModels.find((m) => m.id === persona.runtime.modelId);
    if (!model) continue;
    if (model.id !== 'local_chat') {
      entries.push({ persona, modelId: model.id, modelName: model.name, detail: model.detail, accent: model.accent });
      continue;
    }
    const localModel = persona.runtime.localModel ?? local?.selection ?? null;
    if (!localModel) continue;
    const ready = local?.available(localModel.connection) === true;
    entries.push({
      persona,
      modelId: model.id,
      modelName: localModel.model,
      detail: `${providerLabel(localModel.connection)} · ${ready ? localReadyDetail : localStartDetail}`,
      accent: model.accent,
      localModel,
    });
  }
  return entries;
}

/** The composer's model: the current one while some entry runs on it, else the first entry's. */
export function composerModelFor(entries: readonly PersonaEntry[], currentModelId: string): ModelId {
  const current = entries.find((e) => e.modelId === currentModelId);
  return current?.modelId ?? entries[0]?.modelId ?? defaultModelId;
}
