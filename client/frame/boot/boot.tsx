// Boot: start the host's own initialisation without waiting for it, then mount the client into
// #root with its providers in a fixed order, outermost first: crash boundary, capability profile,
// experience, router, routes. Everything that can fail while rendering is inside the boundary.
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { CapabilityProvider } from '../capability.tsx';
import type { EditionProfile } from '../edition.ts';
import { ExperienceProvider } from '../experience-provider.tsx';
import { desktopHostAdapter } from '../desktop-host.browser.ts';
import type { HostAdapter } from '../host.ts';
import { clearLoadAttempts, installConsoleRecovery, quarantineSnapshot } from '../../store/store.browser.ts';
import { CrashBoundary, type CrashRecovery } from './crash-boundary.tsx';
import { startHostInit } from './host-init.ts';
import { AppRoutes } from './routes.tsx';
import './boot.css';

const pageRecovery: CrashRecovery = {
  clearLoadAttempts,
  quarantineSnapshot,
  reload: () => window.location.reload(),
};

export function App({ profile, host }: { profile: EditionProfile; host: HostAdapter }) {
  return (
    <CrashBoundary recovery={pageRecovery}>
      <CapabilityProvider profile={profile}>
        <ExperienceProvider edition={profile.edition} host={host}>
          <BrowserRouter>
            <AppRoutes />
          </BrowserRouter>
        </ExperienceProvider>
      </CapabilityProvider>
    </CrashBoundary>
  );
}

export function boot(profile: EditionProfile, host: HostAdapter = desktopHostAdapter): Root {
  void startHostInit(host, console);
  installConsoleRecovery();
  const element = document.getElementById('root');
  if (!element) throw new Error('boot found no element with id "root" to mount the client into');
  const root = createRoot(element);
  root.render(
    <StrictMode>
      <App profile={profile} host={host} />
    </StrictMode>,
  );
  return root;
}
