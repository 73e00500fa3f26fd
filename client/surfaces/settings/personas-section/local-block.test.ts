import { describe, expect, it } from 'vitest';
import { offeredCatalogue } from '../../../connections/offered.ts';
import type { ProbeSnapshot } from '../../../connections/probe/probe.ts';
import { newPersona } from '../../../conversation/personas/new-persona.ts';
import { developerProfile, rovoraProfile } from '../../../frame/edition.ts';
import { localBlockView } from './local-block.ts';

const snapshot: ProbeSnapshot = {
  reachable: true,
  connections: {},
  runtimes: {
    'mlx-native': { available: false, state: 'missing-engine', detail: 'The engine is not installed.', models: [{ id: 'qwen3-8b', format: 'mlx' }] },
    ollama: { available: true, state: 'ready', detail: 'Serving on 11434.', models: [{ id: 'gpt-oss:20b', format: 'gguf' }, { id: 'qwen3-8b' }] },
    lmstudio: { available: false, state: 'offline', detail: 'LM Studio is not running.' },
  },
};

const developer = (fields: Partial<{ snapshot: ProbeSnapshot; selecting: string | null; selectionError: string | null }> = {}) => ({
  ...offeredCatalogue(developerProfile, 'developer'),
  snapshot,
  selecting: null,
  selectionError: null,
  ...fields,
});

describe('the local runtimes of the Model tab', () => {
  it('are not shown where the local model is not offered, as in the doctor edition', () => {
    expect(localBlockView({ ...offeredCatalogue(rovoraProfile, 'developer'), snapshot, selecting: null, selectionError: null }, newPersona({ id: 'p' }))).toBeNull();
  });

  it('show each local runtime with its status, count and models, from the last probe', () => {
    const view = localBlockView(developer(), newPersona({ id: 'p', runtime: { modelId: 'local_chat', localModel: { connection: 'ollama', model: 'qwen3-8b' } } }))!;
    expect(view.summary).toBe('2 MODELS · 3 ROUTES');
    expect(view.runtimes.map((r) => [r.label, r.status, r.tone, r.count, r.models.map((m) => `${m.id} ${m.detail}${m.chosen ? ' (chosen)' : ''}`)])).toStrictEqual([
      ['Native MLX', 'Install engine to run', 'warn', '1 MODEL', ['qwen3-8b MLX · Installed']],
      ['Ollama', 'Ready', 'ok', '2 MODELS', ['gpt-oss:20b GGUF · Ready now', 'qwen3-8b Ready now (chosen)']],
      ['LM Studio', 'LM Studio is not running.', 'unknown', '0 MODELS', []],
    ]);
    expect(view.missing).toBeNull();
  });

  it('while a selection runs every model waits and the one being selected says so; a lost model and a failed selection are alerts', () => {
    const view = localBlockView(
      developer({ selecting: 'ollama:gpt-oss:20b', selectionError: 'Halvera could not select that model.' }),
      newPersona({ id: 'p', runtime: { modelId: 'local_chat', localModel: { connection: 'lmstudio', model: 'llama-3.2' } } }),
    )!;
    expect(view.runtimes[1]!.models.map((m) => [m.detail, m.disabled])).toStrictEqual([['Selecting…', true], ['Ready now', true]]);
    expect(view.missing).toBe('llama-3.2 is saved on this persona but was not found. Reconnect its library or choose another model.');
    expect(view.selectionError).toBe('Halvera could not select that model.');
  });

  it('a runtime the probe never reported reads "No models found"', () => {
    const view = localBlockView(developer({ snapshot: { reachable: false, connections: {}, runtimes: {} } }), newPersona({ id: 'p' }))!;
    expect(view.runtimes.map((r) => r.status)).toStrictEqual(['No models found', 'No models found', 'No models found']);
  });
});
