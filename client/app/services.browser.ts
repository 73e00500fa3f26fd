// The composition root: every service the page shares is made here, once, at boot.
import { createConnectionCatalogue } from '../connections/probe/connection-catalogue.ts';
import { onWindowFocus } from '../connections/probe/window-focus.browser.ts';
import { followActivePersona } from '../conversation/personas/follow-local.ts';
import { createPagePersonaStore } from '../conversation/personas/personas.browser.ts';
import { createBrowserChatClient } from '../conversation/stream/chat.browser.ts';
import { currentChatEndpoint } from '../conversation/stream/endpoint.ts';
import type { EditionProfile } from '../frame/edition.ts';
import { experienceHeaders } from '../frame/experience.ts';
import type { HostAdapter } from '../frame/host.ts';
import { createPersonRecogniser } from '../privacy/deidentify/recogniser.ts';
import { createPageStore } from '../store/page-store.browser.ts';
import type { Services } from '../surfaces/services/index.ts';

export function createServices(profile: EditionProfile, host: HostAdapter): Services {
  const endpoint = currentChatEndpoint;
  const services: Services = Object.freeze({
    profile,
    host,
    store: createPageStore(),
    chat: createBrowserChatClient(),
    connections: createConnectionCatalogue({
      profile,
      fetch: endpoint.fetchImpl ?? ((input, init) => fetch(input, init)),
      chatUrl: endpoint.endpoint,
      ...(endpoint.headers ? { transportHeaders: endpoint.headers } : {}),
      experienceHeaders,
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      onWindowFocus,
    }),
    personas: createPagePersonaStore(),
    recogniser: createPersonRecogniser(),
  });
  // For the page's life, as the services themselves.
  followActivePersona(services.personas, services.connections);
  return services;
}
