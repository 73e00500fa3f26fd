// A small page for the settings suites and benchmark: a button that opens the settings sheet (as
// the sidebar's control will), the Ctrl+, shortcut, a line showing the active persona, and the
// page's real services under the providers boot installs.
import { StrictMode, useEffect, useRef, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../assets/styles/app.css';
import { createConnectionCatalogue } from '../../client/connections/probe/connection-catalogue.ts';
import { createPagePersonaStore, onPersonaActivated } from '../../client/conversation/personas/personas.browser.ts';
import { createBrowserChatClient } from '../../client/conversation/stream/chat.browser.ts';
import { CapabilityProvider } from '../../client/frame/capability.tsx';
import { desktopHostAdapter } from '../../client/frame/desktop-host.browser.ts';
import { developerProfile, rovoraProfile, type EditionProfile } from '../../client/frame/edition.ts';
import { experienceHeaders } from '../../client/frame/experience.ts';
import { ExperienceProvider } from '../../client/frame/experience-provider.tsx';
import type { PersonaActivation } from '../../client/model/persona.ts';
import { createPageStore } from '../../client/store/page-store.browser.ts';
import { usePersonas } from '../../client/surfaces/personas/index.ts';
import { ServicesProvider, type Services } from '../../client/surfaces/services/index.ts';
import { SheetShell, type SheetSection } from '../../client/surfaces/settings/sheet/sheet-shell.tsx';
import { SettingsSheet, isSettingsShortcut } from '../../client/surfaces/settings/index.ts';
import { createPersonRecogniser } from '../../client/privacy/deidentify/recogniser.ts';

/**
 * What the page is built as: the doctor edition, whose catalogue is never started here (no probe
 * is sent, so it knows only what is offered), or a consumer build in the developer experience
 * whose catalogue probes the chat service at `chatUrl`.
 */
export interface HarnessOptions {
  consumer?: { chatUrl: string };
}

function Providers({ children, options = {} }: { children: ReactNode; options?: HarnessOptions }) {
  const profile: EditionProfile = options.consumer ? developerProfile : rovoraProfile;
  const [services] = useState<Services>(() => {
    const connections = createConnectionCatalogue({
      profile,
      fetch: (input, init) => fetch(input, init),
      chatUrl: options.consumer?.chatUrl ?? 'http://127.0.0.1:9/api/chat',
      experienceHeaders,
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    });
    if (options.consumer) connections.setExperience('developer');
    return { profile, host: desktopHostAdapter, store: createPageStore(), chat: createBrowserChatClient(), connections, personas: createPagePersonaStore(), recogniser: createPersonRecogniser() };
  });
  return (
    <ServicesProvider services={services}>
      <CapabilityProvider profile={profile}>
        <ExperienceProvider edition={profile.edition} host={desktopHostAdapter}>
          {children}
        </ExperienceProvider>
      </CapabilityProvider>
    </ServicesProvider>
  );
}

function ActivePersona() {
  return <output data-testid="active-persona">{usePersonas().active.name}</output>;
}

/** The button hands itself to the sheet; the shortcut hands nothing, so focus returns where it was. */
function Page(props: { sheet(open: boolean, onClose: () => void, opener: HTMLElement | null): ReactNode }) {
  const [open, setOpen] = useState(false);
  const [fromButton, setFromButton] = useState(false);
  const opener = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isSettingsShortcut(event, false)) return;
      event.preventDefault();
      setFromButton(false);
      setOpen(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  return (
    <main style={{ padding: 24, display: 'flex', gap: 12, alignItems: 'center' }}>
      <button
        ref={opener}
        type="button"
        onClick={() => {
          setFromButton(true);
          setOpen(true);
        }}
      >
        Open settings
      </button>
      <button type="button">Elsewhere</button>
      {props.sheet(open, () => setOpen(false), fromButton ? opener.current : null)}
    </main>
  );
}

function mount(node: ReactNode): void {
  const host = document.createElement('div');
  host.id = 'harness';
  document.body.append(host);
  // As boot mounts the client.
  flushSync(() => createRoot(host).render(<StrictMode>{node}</StrictMode>));
}

declare global {
  interface Window {
    activations: PersonaActivation[];
  }
}

/** The page with the real settings sheet, as the main window will hold it. */
export function mountSettings(options: HarnessOptions = {}): void {
  window.activations = [];
  onPersonaActivated((activation) => window.activations.push(activation));
  mount(
    <Providers options={options}>
      <Page sheet={(open, onClose, opener) => <SettingsSheet open={open} onClose={onClose} returnFocusTo={opener} />} />
      <ActivePersona />
    </Providers>,
  );
}

const fixtureSections: readonly SheetSection[] = ['personas', 'connections', 'appearance', 'data'].map((label) => ({
  id: label,
  label,
  render: () => <p style={{ padding: 40 }}>The {label} section</p>,
}));

/** The sheet's frame with four stand-in sections, for moving between sections. */
export function mountShell(): void {
  mount(<Page sheet={(open, onClose, opener) => <SheetShell open={open} onClose={onClose} returnFocusTo={opener} sections={fixtureSections} />} />);
}

/** Only the page's active persona, for a second page that listens. */
export function mountListener(): void {
  mount(
    <Providers>
      <ActivePersona />
    </Providers>,
  );
}
