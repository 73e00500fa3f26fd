// The ids of the models the catalogue offers and of the connections behind them. Policy records
// (editions) name them as well as the catalogue and the registry do, so they live below both.

export type ModelId = 'seek_eu_lite' | 'gemini_eu' | 'seek_eu' | 'claude_eu' | 'openai_chat' | 'local_chat';

export type ConnectionId = 'eden' | 'deepseek' | 'openai' | 'openrouter' | 'mlx-native' | 'ollama' | 'lmstudio';
