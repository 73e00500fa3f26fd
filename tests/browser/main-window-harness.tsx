// Mounts the main window as the board root does (workspace session, conversation surface) in a
// module-server page, with a stand-in chat service (a fake: a fetch answering with an event
// stream whose chunks arrive one per timer tick) so a reply streams many deltas on demand.
import { createRoot } from 'react-dom/client';
import { firstBoard } from '../../client/app/first-board.ts';
import { createServices } from '../../client/app/services.browser.ts';
import { createWorkspaceSession } from '../../client/app/workspace-session.browser.ts';
import { createChatStreamClient } from '../../client/conversation/stream/stream.ts';
import { CapabilityProvider } from '../../client/frame/capability.tsx';
import { buildProfile } from '../../client/frame/edition.ts';
import { ExperienceProvider } from '../../client/frame/experience-provider.tsx';
import { desktopHostAdapter } from '../../client/frame/desktop-host.browser.ts';
import { ConversationSurface } from '../../client/surfaces/conversation/index.ts';
import { MainWindow } from '../../client/surfaces/main-window/index.ts';
import { ServicesProvider, WorkspaceSessionProvider, type WorkspaceSession } from '../../client/surfaces/services/index.ts';
import '../../assets/styles/app.css';

export interface StreamScript {
  deltas: string[];
  gapMs: number;
}

function streamingService(script: () => StreamScript) {
  return async (input: RequestInfo | URL) => {
    if (!String(input).includes('/api/chat') || String(input).includes('probe=1')) return new Response('{}', { status: 404 });
    const { deltas, gapMs } = script();
    const encoder = new TextEncoder();
    const body = new ReadableStream<Uint8Array>({
      async start(controller) {
        for (const text of deltas) {
          controller.enqueue(encoder.encode(`event: delta\ndata: ${JSON.stringify({ text })}\n\n`));
          await new Promise((resolve) => setTimeout(resolve, gapMs));
        }
        controller.enqueue(encoder.encode('event: done\ndata: {"servedModel":"demo","provider":"demo"}\n\n'));
        controller.close();
      },
    });
    return new Response(body, { status: 200, headers: { 'content-type': 'text/event-stream' } });
  };
}

export function mountMainWindow(): WorkspaceSession {
  let script: StreamScript = { deltas: ['Hello.'], gapMs: 0 };
  (window as unknown as { __script(next: StreamScript): void }).__script = (next) => void (script = next);
  const serve = streamingService(() => script);
  const host = { ...desktopHostAdapter, fetch: serve };
  const services = Object.freeze({ ...createServices(buildProfile, host), chat: createChatStreamClient(serve) });
  const session = createWorkspaceSession(services, firstBoard(Date.now()), 'memory-incognito', { experience: () => 'rovora' });
  const element = document.createElement('div');
  element.id = 'root';
  document.body.append(element);
  createRoot(element).render(
    <ServicesProvider services={services}>
      <CapabilityProvider profile={buildProfile}>
        <ExperienceProvider edition={buildProfile.edition} host={host}>
          <WorkspaceSessionProvider session={session}>
            <MainWindow
              board={session.board}
              host={host}
              renderConversation={(conversationId, frame, compactControls) => <ConversationSurface conversationId={conversationId} frame={frame} compactControls={compactControls} />}
            />
          </WorkspaceSessionProvider>
        </ExperienceProvider>
      </CapabilityProvider>
    </ServicesProvider>,
  );
  return session;
}
