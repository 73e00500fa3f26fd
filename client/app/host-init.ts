// The host's own start-up work, started at boot and never waited for: a host that fails to
// initialise still gets a working client.
import type { HostAdapter } from '../frame/host.ts';

export interface BootLog {
  error(message: string, ...details: unknown[]): void;
}

export const HOST_INIT_FAILED = '[halvera] platform init failed';

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Resolves once the init settled (or at once without one); the returned promise never rejects. */
export function startHostInit(host: Pick<HostAdapter, 'init' | 'reportError'>, log: BootLog): Promise<void> {
  if (!host.init) return Promise.resolve();
  let running: Promise<unknown>;
  try {
    running = host.init();
  } catch (error) {
    running = Promise.reject(error);
  }
  return running.then(
    () => undefined,
    (error: unknown) => {
      log.error(HOST_INIT_FAILED, error);
      try {
        host.reportError?.(`platform init failed: ${messageOf(error)}`);
      } catch {
        // The host could not take the report either; the console line stands.
      }
    },
  );
}
