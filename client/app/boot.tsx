// Boot: start the host's own initialisation without waiting for it, then mount the client into
// #root with its providers in a fixed order, outermost first: crash boundary, services, capability
// profile, experience, the connection catalogue following it, router, routes. Everything that can
// fail while rendering is inside the boundary.
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { CapabilityProvider } from '../frame/capability.tsx';
import type { EditionProfile } from '../frame/edition.ts';
import { ExperienceProvider } from '../frame/experience-provider.tsx';
import { desktopHostAdapter } from '../frame/desktop-host.browser.ts';
import type { HostAdapter } from '../frame/host.ts';
import type { PageStore } from '../store/page-store.browser.ts';
import { readyCodeFaces } from '../surfaces/conversation/markdown/code-faces.browser.ts';
import { ConnectionCatalogueFollower, ServicesProvider, type Services } from '../surfaces/services/index.ts';
import { CrashBoundary, type CrashRecovery } from './crash-boundary.tsx';
import { startHostInit } from './host-init.ts';
import { createServices } from './services.browser.ts';
import { AppRoutes } from './routes.tsx';
import './boot.css';

function pageRecovery(store: PageStore): CrashRecovery {
  return {
    clearLoadAttempts: () => store.clearLoadAttempts(),
    quarantineSnapshot: (reason) => store.quarantineSnapshot(reason),
    reload: () => window.location.reload(),
  };
}

export function App({ services }: { services: Services }) {
  const { profile, host } = services;
  return (
    <CrashBoundary recovery={pageRecovery(services.store)}>
      <ServicesProvider services={services}>
        <CapabilityProvider profile={profile}>
          <ExperienceProvider edition={profile.edition} host={host}>
            <ConnectionCatalogueFollower />
            <BrowserRouter>
              <AppRoutes />
            </BrowserRouter>
          </ExperienceProvider>
        </CapabilityProvider>
      </ServicesProvider>
    </CrashBoundary>
  );
}

export function boot(profile: EditionProfile, host: HostAdapter = desktopHostAdapter): Root {
  void startHostInit(host, console);
  const services = createServices(profile, host);
  services.store.installConsoleRecovery();
  const element = document.getElementById('root');
  if (!element) throw new Error('boot found no element with id "root" to mount the client into');
  const root = createRoot(element);
  root.render(
    <StrictMode>
      <App services={services} />
    </StrictMode>,
  );
  // The person recogniser is a few hundred kilobytes: it is fetched once the first frames are on
  // screen, so start-up does not wait for it (until then cue words stand in for it).
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => void services.recogniser.load(), 0)));
  // Likewise the faces of a reply's code, in a task of their own.
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => readyCodeFaces(), 0)));
  return root;
}
