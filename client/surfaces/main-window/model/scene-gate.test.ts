import { describe, expect, it } from 'vitest';
import { sceneGate } from './scene-gate.ts';

describe('the scene gate', () => {
  it.each([
    // owner, phase, at rest, blocks switching, sending
    [null, null, true, false, false],
    ['rest', 'rest', true, false, false],
    ['search', 'engaged', false, false, false],
    ['send-transfer', 'transferring', false, true, true],
    ['model-selection', 'engaged', false, true, false],
    ['attachment-source', 'engaged', false, false, false],
    ['attachment-source', 'committing', false, true, false],
    ['library', 'committing', false, true, false],
    ['inquiry', 'engaged', false, false, false],
  ] as const)('%s (%s): at rest %s, blocks a switch %s, sending %s', (owner, phase, atRest, blocks, sending) => {
    const gate = sceneGate(() => (owner === null ? null : { owner, phase: phase ?? 'rest' }));
    expect([gate.atRest(), gate.blocksSwitching(), gate.sending()]).toEqual([atRest, blocks, sending]);
  });
});
