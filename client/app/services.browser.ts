// The composition root: every service the page shares is made here, once, at boot.
import { createPagePersonaStore } from '../conversation/personas/personas.browser.ts';
import { createBrowserChatClient } from '../conversation/stream/chat.browser.ts';
import type { EditionProfile } from '../frame/edition.ts';
import type { HostAdapter } from '../frame/host.ts';
import { createPageStore } from '../store/page-store.browser.ts';
import type { Services } from '../surfaces/services/index.ts';

export function createServices(profile: EditionProfile, host: HostAdapter): Services {
  return Object.freeze({
    profile,
    host,
    store: createPageStore(),
    chat: createBrowserChatClient(),
    personas: createPagePersonaStore(),
  });
}
