import { describe, expect, it } from 'vitest';
import {
  acceptsCallerKeys,
  buildProfile,
  developerProfile,
  experienceProfileFor,
  promptProfileFor,
  promptTokenBudget,
  redactsNicknames,
  requireCapabilityProfile,
  rovoraProfile,
  starterProfile,
  storePolicyOf,
} from './edition.ts';

describe('the edition profiles', () => {
  it('this build installs the doctor profile, stored on the device, with redaction of nicknames', () => {
    expect(buildProfile).toBe(rovoraProfile);
    expect(storePolicyOf(rovoraProfile)).toBe('indexeddb-development');
    expect(storePolicyOf(starterProfile)).toBe('memory-incognito');
    expect(redactsNicknames(rovoraProfile)).toBe(true);
    expect(redactsNicknames(starterProfile)).toBe(false);
  });

  it('the clinical system prompt is the six sentences joined by single spaces', () => {
    const prompt = rovoraProfile.clinical.apparatus.systemPrompt!;
    expect(prompt.startsWith('You are a clinical assistant supporting a qualified clinician. Be concise')).toBe(true);
    expect(prompt.endsWith('If you are not certain of a figure, say so.')).toBe(true);
    expect(prompt).toContain('differentials to rule out, and drafting help;');
    expect(prompt).not.toMatch(/\s{2}/);
  });

  it('the consumer profiles waive redaction with their own reasons', () => {
    expect(starterProfile.redaction).toStrictEqual({ required: false, waivedBecause: expect.stringContaining('in this edition for a redaction pass') });
    expect(developerProfile.redaction).toStrictEqual({ required: false, waivedBecause: expect.stringContaining('in this artifact for a redaction pass') });
  });

  it('profiles cannot be changed while the client runs', () => {
    expect(() => {
      (rovoraProfile.inference.offeredModels as string[]).push('openai_chat');
    }).toThrow(TypeError);
    expect(() => {
      (rovoraProfile as { store: string }).store = 'memory-incognito';
    }).toThrow(TypeError);
  });

  it('only caller-supplied credentials let the user enter keys', () => {
    expect([rovoraProfile, starterProfile, developerProfile].map(acceptsCallerKeys)).toStrictEqual([false, true, true]);
  });
});

describe('reading policy', () => {
  it('the capability profile asked for outside the root throws instead of handing out a default', () => {
    expect(() => requireCapabilityProfile(null)).toThrow(
      'useCapabilityProfile was called outside the capability profile: the profile provider belongs above the application in the entry module.',
    );
    expect(requireCapabilityProfile(rovoraProfile)).toBe(rovoraProfile);
  });

  it.each([
    ['rovora', rovoraProfile],
    ['developer', developerProfile],
    ['starter', starterProfile],
    [null, starterProfile],
  ] as const)('the %s experience reads the model lists of its profile', (mode, profile) => {
    expect(experienceProfileFor(mode)).toBe(profile);
  });

  it.each([
    [0, 24000],
    [30, 23970],
    [23999, 1],
    [24000, 1],
    [90000, 1],
  ])('a persona preamble of %i tokens leaves a budget of %i', (preamble, budget) => {
    expect(promptTokenBudget(rovoraProfile, preamble)).toBe(budget);
  });

  it('the doctor experience hands prompt assembly a profile that redacts nicknames', () => {
    expect(promptProfileFor(starterProfile, 'rovora').redaction).toStrictEqual({ required: true, redactNicknames: true });
    expect(promptProfileFor(starterProfile, 'starter')).toBe(starterProfile);
    expect(promptProfileFor(starterProfile, 'rovora').store).toBe('memory-incognito');
  });
});
