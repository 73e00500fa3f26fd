import { describe, expect, it } from 'vitest';
import { cloudConnectionStatus, credentialState, localConnectionStatus, readProbe, type ProbeState } from './probe.ts';

describe('reading the probe', () => {
  it.each([
    ['a held server key', { credentials: { source: 'server-env', connections: { eden: true } } }, 'server-keyed'],
    ['the text "true" is no credential', { credentials: { source: 'server-env', connections: { eden: 'true' } } }, 'no-credentials'],
    ['a caller key held', { credentials: { source: 'caller-supplied', connections: { eden: true } } }, 'your-key-held'],
    ['a caller key awaited', { credentials: { source: 'caller-supplied', connections: { eden: false } } }, 'awaiting-your-key'],
  ])('%s', (_case, body, state) => {
    expect(readProbe(body).connections.eden).toBe(state);
  });

  it('leaves unmentioned connections out and reads anything that is no record as unreachable', () => {
    expect(readProbe({ credentials: { connections: { openai: false } } }).connections).toEqual({ openai: 'no-credentials' });
    for (const body of [null, [], 'ok', 3]) expect(readProbe(body)).toEqual({ reachable: false, connections: {}, runtimes: {} });
  });

  it('keeps only well-formed runtimes, at most 500 models, each field only when valid', () => {
    const models = Array.from({ length: 700 }, (_, i) => ({ id: `m${i}`, bytes: i === 0 ? -1 : 10, format: i === 1 ? 'onnx' : 'gguf' }));
    const snapshot = readProbe({
      runtimes: {
        ollama: { available: true, state: 'ready', detail: 'Running', models: [...models.slice(0, 2), { id: '' }, ...models.slice(2)] },
        lmstudio: { available: false, state: 'sleeping', detail: 'x' },
        'mlx-native': { available: 'yes', state: 'ready', detail: 'x' },
      },
      localSelection: { connection: 'ollama', model: 'm2' },
    });
    expect(Object.keys(snapshot.runtimes)).toEqual(['ollama']);
    const listed = snapshot.runtimes.ollama!.models!;
    expect(listed).toHaveLength(499); // the blank id was among the first 500 and is dropped
    expect(listed[0]).toEqual({ id: 'm0', format: 'gguf' });
    expect(listed[1]).toEqual({ id: 'm1', bytes: 10 });
    expect(snapshot.localSelection).toEqual({ connection: 'ollama', model: 'm2' });
    expect(readProbe({ localSelection: { connection: 'eden', model: 'x' } }).localSelection).toBeUndefined();
  });
});

describe('connection status', () => {
  it.each<[ProbeState, string]>([
    ['checking', 'Checking'],
    ['server-keyed', 'Connected'],
    ['your-key-held', 'Key added'],
    ['unreachable', 'Host offline'],
    ['no-credentials', 'Not connected'],
    ['idle', 'Not connected'],
  ])('a cloud card with probe state %s reads %s', (probe, label) => {
    expect(cloudConnectionStatus(probe).label).toBe(label);
  });

  it('a test result outranks the probe, a running test reads as checking', () => {
    expect(cloudConnectionStatus('no-credentials', { kind: 'passed' })).toEqual({ tone: 'ok', label: 'Connected' });
    expect(cloudConnectionStatus('server-keyed', { kind: 'failed', reason: 'x' }).label).toBe('Connected');
    expect(cloudConnectionStatus('no-credentials', { kind: 'failed', reason: 'x' })).toEqual({ tone: 'error', label: 'Check failed' });
    expect(cloudConnectionStatus('server-keyed', { kind: 'testing' }).label).toBe('Checking');
  });

  it('a local card reads its runtime, a runtime without state as offline, none as needing the host', () => {
    expect(localConnectionStatus('unreachable', undefined)).toEqual({ tone: 'unknown', label: 'Desktop host needed' });
    expect(localConnectionStatus('unreachable', { available: true, state: 'ready', detail: '' })).toEqual({ tone: 'ok', label: 'Ready' });
    expect(localConnectionStatus('unreachable', { available: false, detail: '' }).label).toBe('Offline');
    expect(localConnectionStatus('checking', { available: true, state: 'ready', detail: '' }).label).toBe('Checking');
  });

  it('derives credential state from the source', () => {
    expect(credentialState(undefined, true)).toBe('server-keyed');
    expect(credentialState('local-config', false)).toBe('no-credentials');
  });
});
