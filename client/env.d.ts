// Build settings the bundler writes into the client.
declare const __HALVERA_CHAT_SERVICE_BASE__: string;
