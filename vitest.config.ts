import { defineConfig } from 'vitest/config';
import { defaultChatServiceBase } from './client/vite.config.ts';

export default defineConfig({
  define: {
    __HALVERA_CHAT_SERVICE_BASE__: JSON.stringify(defaultChatServiceBase),
  },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'node',
          include: ['client/**/*.test.ts', 'client/**/*.test.tsx', 'tools/**/*.test.ts'],
          exclude: ['**/*.browser.test.ts', '**/node_modules/**'],
          // A guard against a hung test, not a speed check: the property tests run thousands of
          // cases and take seconds on a loaded two-core machine.
          testTimeout: 20_000,
        },
      },
      {
        // Real Chromium against the embedded build or the client's modules.
        extends: true,
        test: {
          name: 'browser',
          environment: 'node',
          include: ['client/**/*.browser.test.ts', 'tests/browser/**/*.test.ts', 'chat-service/tests/**/*.test.ts'],
          testTimeout: 60_000,
          hookTimeout: 60_000,
        },
      },
      {
        // The real host window under a display, driven through WebKitWebDriver.
        extends: true,
        test: {
          name: 'host',
          environment: 'node',
          include: ['tests/host/**/*.test.ts'],
          testTimeout: 90_000,
          hookTimeout: 90_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
