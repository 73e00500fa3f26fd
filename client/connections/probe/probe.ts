// What the chat service says it can reach, read field by field: which allowed connections hold a
// credential, which local runtimes run and which models they found, and the local fallback model.
import type { ConnectionId } from '../../model/catalogue-ids.ts';
import { connectionOrder, localRuntimeIds, type LocalRuntimeId } from '../registry.ts';

export type CredentialState = 'your-key-held' | 'awaiting-your-key' | 'server-keyed' | 'no-credentials';
export type ProbeState = 'idle' | 'checking' | CredentialState | 'unreachable';

export const runtimeStates = ['disabled', 'unsupported', 'missing-engine', 'starting', 'ready', 'offline', 'empty', 'failed'] as const;
export type RuntimeState = (typeof runtimeStates)[number];

export type LocalModelSource = 'halvera' | 'lm-studio' | 'ollama' | 'custom';
export type LocalModelFormat = 'mlx' | 'gguf';

export interface LocalModel {
  id: string;
  source?: LocalModelSource;
  format?: LocalModelFormat;
  bytes?: number;
}

export interface RuntimeStatus {
  available: boolean;
  state: RuntimeState;
  detail: string;
  model?: string;
  models?: LocalModel[];
}

export interface LocalSelection {
  connection: LocalRuntimeId;
  model: string;
}

export interface ProbeSnapshot {
  reachable: boolean;
  credentialSource?: string;
  connections: Partial<Record<ConnectionId, CredentialState>>;
  runtimes: Partial<Record<LocalRuntimeId, RuntimeStatus>>;
  localSelection?: LocalSelection;
}

export const MAX_LOCAL_MODELS = 500;

export const emptySnapshot = (): ProbeSnapshot => ({ reachable: false, connections: {}, runtimes: {} });

export function credentialState(source: string | undefined, hasCredential: boolean): CredentialState {
  if (source === 'caller-supplied') return hasCredential ? 'your-key-held' : 'awaiting-your-key';
  return hasCredential ? 'server-keyed' : 'no-credentials';
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const MODEL_SOURCES: readonly string[] = ['halvera', 'lm-studio', 'ollama', 'custom'];
const MODEL_FORMATS: readonly string[] = ['mlx', 'gguf'];

function localModel(value: unknown): LocalModel | null {
  if (!isRecord(value) || typeof value.id !== 'string' || value.id === '') return null;
  const model: LocalModel = { id: value.id };
  if (typeof value.source === 'string' && MODEL_SOURCES.includes(value.source)) model.source = value.source as LocalModelSource;
  if (typeof value.format === 'string' && MODEL_FORMATS.includes(value.format)) model.format = value.format as LocalModelFormat;
  if (typeof value.bytes === 'number' && Number.isFinite(value.bytes) && value.bytes >= 0) model.bytes = value.bytes;
  return model;
}

function runtimeStatus(value: unknown): RuntimeStatus | null {
  if (!isRecord(value)) return null;
  const { available, state, detail } = value;
  if (typeof available !== 'boolean' || typeof detail !== 'string') return null;
  if (typeof state !== 'string' || !(runtimeStates as readonly string[]).includes(state)) return null;
  const status: RuntimeStatus = { available, state: state as RuntimeState, detail };
  if (typeof value.model === 'string') status.model = value.model;
  if (Array.isArray(value.models)) {
    const models: LocalModel[] = [];
    for (const entry of value.models.slice(0, MAX_LOCAL_MODELS)) {
      const model = localModel(entry);
      if (model) models.push(model);
    }
    status.models = models;
  }
  return status;
}

/** The probe reply as a snapshot; anything that is not a record reads as an unreachable service. */
export function readProbe(body: unknown): ProbeSnapshot {
  if (!isRecord(body)) return emptySnapshot();
  const credentials = isRecord(body.credentials) ? body.credentials : {};
  const source = typeof credentials.source === 'string' ? credentials.source : undefined;
  const held = isRecord(credentials.connections) ? credentials.connections : {};
  const connections: ProbeSnapshot['connections'] = {};
  for (const id of connectionOrder) {
    if (Object.hasOwn(held, id)) connections[id] = credentialState(source, held[id] === true);
  }
  const reported = isRecord(body.runtimes) ? body.runtimes : {};
  const runtimes: ProbeSnapshot['runtimes'] = {};
  for (const id of localRuntimeIds) {
    const status = runtimeStatus(reported[id]);
    if (status) runtimes[id] = status;
  }
  const snapshot: ProbeSnapshot = { reachable: true, connections, runtimes };
  if (source !== undefined) snapshot.credentialSource = source;
  const selection = body.localSelection;
  if (
    isRecord(selection) &&
    typeof selection.model === 'string' &&
    (localRuntimeIds as readonly unknown[]).includes(selection.connection)
  ) {
    snapshot.localSelection = { connection: selection.connection as LocalRuntimeId, model: selection.model };
  }
  return snapshot;
}

export type StatusTone = 'ok' | 'warn' | 'error' | 'unknown';

export interface ConnectionStatus {
  tone: StatusTone;
  label: string;
}

const RUNTIME_STATUS: Readonly<Record<RuntimeState, ConnectionStatus>> = {
  disabled: { tone: 'warn', label: 'Off' },
  unsupported: { tone: 'error', label: 'Unavailable' },
  'missing-engine': { tone: 'warn', label: 'Install needed' },
  starting: { tone: 'unknown', label: 'Starting' },
  ready: { tone: 'ok', label: 'Ready' },
  offline: { tone: 'warn', label: 'Offline' },
  empty: { tone: 'warn', label: 'Choose a model' },
  failed: { tone: 'error', label: 'Needs attention' },
};

export type TestState =
  | { kind: 'idle' }
  | { kind: 'testing' }
  | { kind: 'passed'; model?: string }
  | { kind: 'failed'; reason: string };

export function localConnectionStatus(probe: ProbeState, runtime: Partial<RuntimeStatus> | undefined): ConnectionStatus {
  if (probe === 'checking') return { tone: 'unknown', label: 'Checking' };
  if (runtime) return RUNTIME_STATUS[runtime.state ?? 'offline'];
  return { tone: 'unknown', label: 'Desktop host needed' };
}

export function cloudConnectionStatus(probe: ProbeState, test: TestState = { kind: 'idle' }): ConnectionStatus {
  if (test.kind === 'testing' || probe === 'checking') return { tone: 'unknown', label: 'Checking' };
  if (test.kind === 'passed' || probe === 'server-keyed') return { tone: 'ok', label: 'Connected' };
  if (test.kind === 'failed') return { tone: 'error', label: 'Check failed' };
  if (probe === 'your-key-held') return { tone: 'warn', label: 'Key added' };
  if (probe === 'unreachable') return { tone: 'error', label: 'Host offline' };
  return { tone: 'warn', label: 'Not connected' };
}
