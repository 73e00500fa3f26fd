// The upstream connections the chat service can reach on the client's behalf. The client never
// calls `chatUrl` itself; the records are here for labels, card kinds and the catalogue's routes.
import type { ConnectionId } from '../model/catalogue-ids.ts';

export type LocalRuntimeId = 'mlx-native' | 'ollama' | 'lmstudio';

export interface ConnectionRecord {
  id: ConnectionId;
  label: string;
  kind: 'cloud' | 'local';
  chatUrl: string;
  wire: 'openai';
  auth: { kind: 'bearer' | 'none' };
  signupUrl: string;
}

/** The order in which every connection is listed, the probe's among them. */
export const connectionOrder: readonly ConnectionId[] = Object.freeze([
  'openai',
  'openrouter',
  'deepseek',
  'eden',
  'mlx-native',
  'ollama',
  'lmstudio',
]);

export const localRuntimeIds: readonly LocalRuntimeId[] = Object.freeze(['mlx-native', 'ollama', 'lmstudio']);

function connection(record: ConnectionRecord): ConnectionRecord {
  return Object.freeze({ ...record, auth: Object.freeze({ ...record.auth }) });
}

// The cloud hosts and the sign-up pages are deployment settings; the paths and the loopback
// ports of the local runtimes are fixed.
export const connectionRegistry: Readonly<Record<ConnectionId, ConnectionRecord>> = Object.freeze({
  eden: connection({
    id: 'eden',
    label: 'Eden AI',
    kind: 'cloud',
    chatUrl: 'https://api.edenai.run/v3/chat/completions',
    wire: 'openai',
    auth: { kind: 'bearer' },
    signupUrl: 'https://app.edenai.run/admin/account/developer',
  }),
  deepseek: connection({
    id: 'deepseek',
    label: 'DeepSeek',
    kind: 'cloud',
    chatUrl: 'https://api.deepseek.com/chat/completions',
    wire: 'openai',
    auth: { kind: 'bearer' },
    signupUrl: 'https://platform.deepseek.com/api_keys',
  }),
  openai: connection({
    id: 'openai',
    label: 'OpenAI',
    kind: 'cloud',
    chatUrl: 'https://api.openai.com/v1/chat/completions',
    wire: 'openai',
    auth: { kind: 'bearer' },
    signupUrl: 'https://platform.openai.com/api-keys',
  }),
  openrouter: connection({
    id: 'openrouter',
    label: 'OpenRouter',
    kind: 'cloud',
    chatUrl: 'https://openrouter.ai/api/v1/chat/completions',
    wire: 'openai',
    auth: { kind: 'bearer' },
    signupUrl: 'https://openrouter.ai/settings/keys',
  }),
  'mlx-native': connection({
    id: 'mlx-native',
    label: 'Native MLX',
    kind: 'local',
    chatUrl: 'http://127.0.0.1:11234/v1/chat/completions',
    wire: 'openai',
    auth: { kind: 'none' },
    signupUrl: 'https://github.com/ml-explore/mlx-lm',
  }),
  ollama: connection({
    id: 'ollama',
    label: 'Ollama',
    kind: 'local',
    chatUrl: 'http://127.0.0.1:11434/v1/chat/completions',
    wire: 'openai',
    auth: { kind: 'none' },
    signupUrl: 'https://github.com/ollama/ollama/blob/main/docs/openai.md',
  }),
  lmstudio: connection({
    id: 'lmstudio',
    label: 'LM Studio',
    kind: 'local',
    chatUrl: 'http://127.0.0.1:1234/v1/chat/completions',
    wire: 'openai',
    auth: { kind: 'none' },
    signupUrl: 'https://lmstudio.ai/docs/app/api/endpoints/openai',
  }),
});

export function isConnectionId(value: unknown): value is ConnectionId {
  return typeof value === 'string' && (connectionOrder as readonly string[]).includes(value);
}

export function isLocalRuntimeId(value: unknown): value is LocalRuntimeId {
  return typeof value === 'string' && (localRuntimeIds as readonly string[]).includes(value);
}

export function connectionRecord(id: ConnectionId): ConnectionRecord {
  return connectionRegistry[id];
}

export function providerLabel(id: ConnectionId): string {
  return connectionRegistry[id].label;
}
