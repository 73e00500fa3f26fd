import { describe, expect, it } from 'vitest';
import { developerProfile, rovoraProfile, starterProfile } from '../frame/edition.ts';
import { catalogueModel, isCatalogueModel, modelCatalogue, normaliseModelId, routeHeaders } from './catalogue.ts';
import { modelsServedBy, offeredCatalogue } from './offered.ts';
import { connectionOrder, connectionRegistry, providerLabel } from './registry.ts';

describe('model ids read back from storage', () => {
  it.each([
    ['seek_eu', 'seek_eu'],
    ['local_chat', 'local_chat'],
    ['eden-quick', 'seek_eu_lite'],
    ['eden-care', 'gemini_eu'],
    ['eden-review', 'claude_eu'],
    ['gpt-5', 'gemini_eu'],
    ['toString', 'gemini_eu'],
    ['', 'gemini_eu'],
    [42, 'gemini_eu'],
    [null, 'gemini_eu'],
    [undefined, 'gemini_eu'],
  ])('%j normalises to %s', (value, id) => {
    expect(normaliseModelId(value)).toBe(id);
    expect(catalogueModel(value).id).toBe(id);
  });

  it('only a catalogue id is a catalogue model: aliases are honoured by normalisation, not validation', () => {
    expect(modelCatalogue.map((m) => m.id).every(isCatalogueModel)).toBe(true);
    expect(['eden-care', 'GEMINI_EU', 7, null].some(isCatalogueModel)).toBe(false);
  });

  it('no route asks for extra request headers', () => {
    expect(modelCatalogue.map((m) => Object.keys(routeHeaders(m)).length)).toStrictEqual([0, 0, 0, 0, 0, 0]);
  });
});

describe('what is offered', () => {
  const doctorModels = ['seek_eu_lite', 'gemini_eu', 'seek_eu', 'claude_eu'];

  it.each(['rovora', 'developer', 'starter', null] as const)(
    'the doctor edition in the %s experience offers the four EU models and only "eden"',
    (mode) => {
      const offered = offeredCatalogue(rovoraProfile, mode);
      expect(offered.offeredModelIds).toStrictEqual(doctorModels);
      expect(offered.offeredModels.map((m) => m.id)).toStrictEqual(doctorModels);
      expect(offered.connectionIds).toStrictEqual(['eden']);
    },
  );

  it('ids keep the experience list\'s order and models the catalogue\'s', () => {
    const running = { ...developerProfile, inference: { ...developerProfile.inference, offeredModels: ['local_chat', 'gemini_eu'] as const } };
    const offered = offeredCatalogue(running as typeof developerProfile, 'developer');
    expect(offered.offeredModelIds).toStrictEqual(['gemini_eu', 'local_chat']);
    expect(offered.connectionIds).toStrictEqual(['openai', 'openrouter', 'deepseek', 'eden', 'mlx-native', 'ollama', 'lmstudio']);
  });

  it('a consumer build in the starter experience offers GPT-4.1 but not the local model', () => {
    expect(offeredCatalogue(developerProfile, 'starter').offeredModelIds).toStrictEqual([...doctorModels, 'openai_chat']);
    expect(offeredCatalogue(starterProfile, 'developer').offeredModelIds).toStrictEqual([...doctorModels, 'openai_chat']);
  });

  it('a connection serves the offered models routed through it', () => {
    const offered = offeredCatalogue(rovoraProfile, 'rovora').offeredModels;
    expect(modelsServedBy('deepseek', offered)).toStrictEqual(['DeepSeek V4 Flash', 'DeepSeek V4 Pro']);
    expect(modelsServedBy('eden', offered)).toStrictEqual(['DeepSeek V4 Flash', 'Gemini 3.5 Flash', 'DeepSeek V4 Pro', 'Claude Sonnet 5']);
    expect(modelsServedBy('ollama', offered)).toStrictEqual([]);
  });
});

describe('the connection registry', () => {
  it('labels connections and holds all seven in their order', () => {
    expect(providerLabel('lmstudio')).toBe('LM Studio');
    expect(providerLabel('mlx-native')).toBe('Native MLX');
    expect(connectionOrder.map((id) => connectionRegistry[id].id)).toStrictEqual(connectionOrder);
  });

  it('cloud connections need a bearer key, local ones answer on their loopback port', () => {
    for (const id of connectionOrder) {
      const record = connectionRegistry[id];
      expect(record.auth.kind).toBe(record.kind === 'cloud' ? 'bearer' : 'none');
      expect(record.wire).toBe('openai');
    }
    expect(connectionRegistry['mlx-native'].chatUrl).toBe('http://127.0.0.1:11234/v1/chat/completions');
    expect(new URL(connectionRegistry.eden.chatUrl).pathname).toBe('/v3/chat/completions');
    expect(new URL(connectionRegistry.openrouter.chatUrl).pathname).toBe('/api/v1/chat/completions');
  });
});
