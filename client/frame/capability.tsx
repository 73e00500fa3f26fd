// The capability profile, installed once at the root by boot. Everything beneath reads policy
// through these hooks; nothing above the provider may ask for it.
import { createContext, useContext, type ReactNode } from 'react';
import { capabilityAccessorName, requireCapabilityProfile, storePolicyOf, type EditionProfile, type StorePolicy } from './edition.ts';

const CapabilityContext = createContext<EditionProfile | null>(null);

export function CapabilityProvider(props: { profile: EditionProfile; children?: ReactNode }) {
  return <CapabilityContext.Provider value={props.profile}>{props.children}</CapabilityContext.Provider>;
}

export function useCapabilityProfile(): EditionProfile {
  return requireCapabilityProfile(useContext(CapabilityContext), capabilityAccessorName);
}

export function useStorePolicy(): StorePolicy {
  return storePolicyOf(requireCapabilityProfile(useContext(CapabilityContext), 'useStorePolicy'));
}
