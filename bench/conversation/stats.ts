// Small figures over samples, and the machine line every result file carries.
import { execFileSync } from 'node:child_process';
import { cpus } from 'node:os';

export function percentile(values: readonly number[], p: number): number {
  if (values.length === 0) return Number.NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1));
  return sorted[rank]!;
}

export const median = (values: readonly number[]): number => percentile(values, 50);
export const max = (values: readonly number[]): number => (values.length === 0 ? Number.NaN : Math.max(...values));
export const ms = (value: number, digits = 1): string => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');

function versionOf(command: string, args: string[]): string {
  try {
    return execFileSync(command, args, { encoding: 'utf8' }).trim().split('\n')[0] ?? '';
  } catch {
    return 'unknown';
  }
}

export function machineLine(): string {
  const cpu = cpus()[0]?.model ?? 'unknown CPU';
  const webkit = versionOf('pkg-config', ['--modversion', 'webkitgtk-6.0']);
  return `${cpus().length} cores, ${cpu}; ${versionOf('uname', ['-sr'])}; ${versionOf('chromium', ['--version'])} headless; WebKitGTK ${webkit} under Xvfb (software GL); Node ${process.version}`;
}
