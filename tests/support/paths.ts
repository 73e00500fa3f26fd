// Where the suites find the repository and the programs the one CMake build made.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
export const buildDir = process.env.HALVERA_BUILD_DIR ?? join(repoRoot, 'build');

export function builtProgram(relative: string): string {
  const path = join(buildDir, relative);
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: build first (./halvera test builds everything)`);
  }
  return path;
}
