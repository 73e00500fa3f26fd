import { describe, expect, it } from 'vitest';
import { HOST_INIT_FAILED, startHostInit } from './host-init.ts';

function recorder() {
  const lines: unknown[][] = [];
  const reports: string[] = [];
  return { lines, reports, log: { error: (...args: unknown[]) => void lines.push(args) }, report: (text: string) => void reports.push(text) };
}

describe('starting the host at boot', () => {
  it('does nothing for a host without init, as on the desktop', async () => {
    const r = recorder();
    await startHostInit({}, r.log);
    expect(r.lines).toEqual([]);
  });

  it.each([
    ['an Error', () => Promise.reject(new Error('no bridge')), 'platform init failed: no bridge'],
    ['a thrown text', () => { throw 'bad shell'; }, 'platform init failed: bad shell'],
  ])('logs and reports a failing init (%s) without failing boot', async (_label, init, report) => {
    const r = recorder();
    await expect(startHostInit({ init: init as () => Promise<unknown>, reportError: r.report }, r.log)).resolves.toBeUndefined();
    expect(r.lines[0]?.[0]).toBe(HOST_INIT_FAILED);
    expect(r.reports).toEqual([report]);
  });

  it('a host without reportError only logs', async () => {
    const r = recorder();
    await startHostInit({ init: () => Promise.reject(new Error('x')) }, r.log);
    expect(r.lines).toHaveLength(1);
  });
});
