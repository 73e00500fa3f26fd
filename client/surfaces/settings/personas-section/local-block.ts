// The Model tab's local runtimes, from what the connection catalogue knows: only where the
// installation offers the local model at all, one block per allowed local runtime with the models
// its last probe found, and the alerts of a saved model gone missing or a failed selection.
import type { ConnectionCatalogueState } from '../../../connections/probe/connection-catalogue.ts';
import { isLocalRuntimeId, providerLabel, type LocalRuntimeId } from '../../../connections/registry.ts';
import type { Persona } from '../../../model/persona.ts';
import type { BadgeState } from '../../controls/status-badge/index.ts';
import { localTexts } from './studio-texts.ts';

export interface LocalModelChoice {
  connection: LocalRuntimeId;
  id: string;
  /** Format in capitals and readiness, joined by " · "; "Selecting…" while this one is selected. */
  detail: string;
  chosen: boolean;
  disabled: boolean;
}

export interface LocalRuntimeBlock {
  connection: LocalRuntimeId;
  label: string;
  status: string;
  /** Ready to run, found but not running, or nothing found. */
  tone: BadgeState;
  count: string;
  models: readonly LocalModelChoice[];
}

export interface LocalBlockView {
  summary: string;
  runtimes: readonly LocalRuntimeBlock[];
  /** The persona's own local model is not among its runtime's models. */
  missing: string | null;
  selectionError: string | null;
}

type CatalogueView = Pick<ConnectionCatalogueState, 'offeredModelIds' | 'connectionIds' | 'snapshot' | 'selecting' | 'selectionError'>;

const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function localBlockView(catalogue: CatalogueView, draft: Persona): LocalBlockView | null {
  if (!catalogue.offeredModelIds.includes('local_chat')) return null;
  const own = draft.runtime.modelId === 'local_chat' ? draft.runtime.localModel : undefined;
  const runtimes = catalogue.connectionIds.filter(isLocalRuntimeId).map((connection): LocalRuntimeBlock => {
    const runtime = catalogue.snapshot.runtimes[connection];
    const models = runtime?.models ?? [];
    const status = runtime?.available
      ? localTexts.ready
      : models.length > 0
        ? runtime?.state === 'missing-engine'
          ? localTexts.installEngine
          : localTexts.foundStart
        : runtime?.detail || localTexts.noModels;
    return {
      connection,
      label: providerLabel(connection),
      status,
      tone: runtime?.available ? 'ok' : models.length > 0 ? 'warn' : 'unknown',
      count: count(models.length, 'MODEL', 'MODELS'),
      models: models.map((model) => ({
        connection,
        id: model.id,
        detail:
          catalogue.selecting === `${connection}:${model.id}`
            ? localTexts.selecting
            : [model.format?.toUpperCase(), runtime?.available ? localTexts.readyNow : localTexts.installed].filter(Boolean).join(' · '),
        chosen: own?.connection === connection && own.model === model.id,
        disabled: catalogue.selecting !== null,
      })),
    };
  });
  const entries = runtimes.flatMap((r) => r.models);
  const distinct = new Set(entries.map((m) => m.id)).size;
  const listed = own ? (catalogue.snapshot.runtimes[own.connection]?.models ?? []).some((m) => m.id === own.model) : true;
  return {
    summary: `${distinct} MODELS · ${entries.length} ROUTES`,
    runtimes,
    missing: own && !listed ? localTexts.missing(own.model) : null,
    selectionError: catalogue.selectionError,
  };
}
