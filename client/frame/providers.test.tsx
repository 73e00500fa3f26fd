import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { CapabilityProvider, useCapabilityProfile, useStorePolicy } from './capability.tsx';
import { rovoraProfile } from './edition.ts';
import { ExperienceProvider, useExperience } from './experience-provider.tsx';
import { memoryStore } from './preferences.ts';

function Policy() {
  const profile = useCapabilityProfile();
  return <p>{`${profile.edition} ${useStorePolicy()}`}</p>;
}

function Experience() {
  const state = useExperience();
  return <p>{`${state.activeMode} ${state.chosenMode} ${state.mismatch?.mode ?? 'none'}`}</p>;
}

describe('the providers at the root', () => {
  it('policy read beneath the capability provider is the installed profile', () => {
    const html = renderToString(
      <CapabilityProvider profile={rovoraProfile}>
        <Policy />
      </CapabilityProvider>,
    );
    expect(html).toContain('rovora indexeddb-development');
  });

  it('policy asked for outside the capability provider throws instead of defaulting', () => {
    expect(() => renderToString(<Policy />)).toThrow('the profile provider belongs above the application in the entry module');
  });

  it('the experience beneath its provider is the doctor experience, whatever was stored', () => {
    const html = renderToString(
      <ExperienceProvider edition="rovora" store={memoryStore({ 'pocketparley:experience': 'developer' })}>
        <Experience />
      </ExperienceProvider>,
    );
    expect(html).toContain('rovora rovora developer');
  });

  it('the experience asked for outside its provider throws', () => {
    expect(() => renderToString(<Experience />)).toThrow('the provider belongs above the router');
  });
});
