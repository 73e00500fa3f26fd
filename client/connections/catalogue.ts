// The short, fixed catalogue of chat models. The clinician picks a model by its stable id; the
// chat service maps the id to a connection and a provider-side name along the routes below.
import type { ConnectionId, ModelId } from '../model/catalogue-ids.ts';

export interface ModelRoute {
  upstream: ConnectionId;
  model: string;
}

export interface CatalogueModel {
  id: ModelId;
  name: string;
  detail: string;
  edenModel: string;
  provider: string;
  surface: string;
  accent: string;
  routes: readonly ModelRoute[];
}

function model(record: CatalogueModel): CatalogueModel {
  return Object.freeze({ ...record, routes: Object.freeze(record.routes.map((r) => Object.freeze({ ...r }))) });
}

/** In catalogue order, which is also the order offered models are shown in. */
export const modelCatalogue: readonly CatalogueModel[] = Object.freeze([
  model({
    id: 'seek_eu_lite',
    name: 'DeepSeek V4 Flash',
    detail: 'Fast, efficient clinical drafting',
    edenModel: 'qwen/deepseek-v4-flash',
    provider: 'qwen',
    surface: '#f2c99f',
    accent: '#d48652',
    routes: [
      { upstream: 'eden', model: 'qwen/deepseek-v4-flash' },
      { upstream: 'deepseek', model: 'deepseek-chat' },
    ],
  }),
  model({
    id: 'gemini_eu',
    name: 'Gemini 3.5 Flash',
    detail: 'Multimodal reasoning for images and documents',
    edenModel: 'vertex/gemini-3.5-flash',
    provider: 'vertex',
    surface: '#b8dfe0',
    accent: '#4d9ca3',
    routes: [{ upstream: 'eden', model: 'vertex/gemini-3.5-flash' }],
  }),
  model({
    id: 'seek_eu',
    name: 'DeepSeek V4 Pro',
    detail: 'Deeper reasoning for complex synthesis',
    edenModel: 'qwen/deepseek-v4-pro',
    provider: 'qwen',
    surface: '#cdc5ed',
    accent: '#7d6fc3',
    routes: [
      { upstream: 'eden', model: 'qwen/deepseek-v4-pro' },
      { upstream: 'deepseek', model: 'deepseek-reasoner' },
    ],
  }),
  model({
    id: 'claude_eu',
    name: 'Claude Sonnet 5',
    detail: 'Nuanced long-context clinical analysis',
    edenModel: 'amazon/anthropic.claude-sonnet-5',
    provider: 'amazon',
    surface: '#edb8a8',
    accent: '#c96e5c',
    routes: [{ upstream: 'eden', model: 'amazon/anthropic.claude-sonnet-5' }],
  }),
  model({
    id: 'openai_chat',
    name: 'GPT-4.1',
    detail: 'Reliable general reasoning and coding',
    edenModel: 'openai/gpt-4.1',
    provider: 'openai',
    surface: '#c8e7d7',
    accent: '#4f9c7a',
    routes: [
      { upstream: 'openai', model: 'gpt-4.1' },
      { upstream: 'openrouter', model: 'openai/gpt-4.1' },
    ],
  }),
  model({
    id: 'local_chat',
    name: 'Local model',
    detail: 'Offline on this computer',
    edenModel: 'local/gpt-oss-20b',
    provider: 'local',
    surface: '#d9d8d2',
    accent: '#77756d',
    routes: [
      { upstream: 'mlx-native', model: 'halvera-local' },
      { upstream: 'ollama', model: 'gpt-oss:20b' },
      { upstream: 'lmstudio', model: 'openai/gpt-oss-20b' },
    ],
  }),
]);

export const modelIds: readonly ModelId[] = Object.freeze(modelCatalogue.map((m) => m.id));

export const defaultModelId: ModelId = 'gemini_eu';

/** Ids of the earlier catalogue that may still stand in stored drafts and turns. */
export const legacyModelAliases: Readonly<Record<string, ModelId>> = Object.freeze({
  'eden-care': 'gemini_eu',
  'eden-quick': 'seek_eu_lite',
  'eden-review': 'claude_eu',
});

export function isCatalogueModel(value: unknown): value is ModelId {
  return typeof value === 'string' && (modelIds as readonly string[]).includes(value);
}

/** Every model id read back from storage passes through here; it never fails. */
export function normaliseModelId(value: unknown): ModelId {
  if (isCatalogueModel(value)) return value;
  if (typeof value === 'string' && Object.hasOwn(legacyModelAliases, value)) {
    return legacyModelAliases[value] ?? defaultModelId;
  }
  return defaultModelId;
}

export function catalogueModel(value: unknown): CatalogueModel {
  const id = normaliseModelId(value);
  // Every id is in the catalogue, so the lookup cannot miss.
  return modelCatalogue.find((m) => m.id === id)!;
}

const noRouteHeaders: Readonly<Record<string, string>> = Object.freeze({});

/**
 * Extra request headers a model's routes ask for. None of this build's routes needs any, but the
 * chat request still merges whatever comes back, so a catalogue that adds some is honoured.
 */
export function routeHeaders(_model: CatalogueModel): Readonly<Record<string, string>> {
  return noRouteHeaders;
}
