// What this installation offers: the active experience's lists narrowed to the running edition's,
// keeping the experience's order for ids and the catalogue's order for model records.
import type { EditionProfile, ExperienceMode } from '../frame/edition.ts';
import { experienceProfileFor } from '../frame/edition.ts';
import { modelCatalogue, type CatalogueModel } from './catalogue.ts';
import type { ModelId } from '../model/catalogue-ids.ts';
import type { ConnectionId } from '../model/catalogue-ids.ts';

export interface OfferedCatalogue {
  offeredModelIds: readonly ModelId[];
  offeredModels: readonly CatalogueModel[];
  connectionIds: readonly ConnectionId[];
}

function within<T>(wanted: readonly T[], allowed: readonly T[]): T[] {
  return wanted.filter((value) => allowed.includes(value));
}

export function offeredCatalogue(running: EditionProfile, activeMode: ExperienceMode | null): OfferedCatalogue {
  const lists = experienceProfileFor(activeMode);
  const offeredModelIds = Object.freeze(within(lists.inference.offeredModels, running.inference.offeredModels));
  return Object.freeze({
    offeredModelIds,
    offeredModels: Object.freeze(modelCatalogue.filter((m) => offeredModelIds.includes(m.id))),
    connectionIds: Object.freeze(within(lists.inference.allowedUpstreams, running.inference.allowedUpstreams)),
  });
}

/** Names of the offered models with at least one route through the connection, in catalogue order. */
export function modelsServedBy(connection: ConnectionId, offeredModels: readonly CatalogueModel[]): string[] {
  return modelCatalogue
    .filter((m) => offeredModels.some((o) => o.id === m.id) && m.routes.some((r) => r.upstream === connection))
    .map((m) => m.name);
}
