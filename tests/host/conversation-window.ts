// The real window on a fresh profile, talking to a fresh conversation peer, opened as far as a
// user can type: the suites that hold whole conversations start from here.
import { startConversationPeer, type ConversationPeer } from './conversation-peer.ts';
import { hostWindowId } from './desktop.ts';
import { loaded, openHostWindow, type HostOptions, type HostWindow } from './host-session.ts';

export const COMPOSER = 'textarea[aria-label="Say something…"]';

export interface ConversationWindow {
  peer: ConversationPeer;
  host: HostWindow;
  /** The X window, for input and pictures through X. */
  windowId: string;
}

export async function openConversationWindow(options: Omit<HostOptions, 'chatServiceCertificate'> = {}): Promise<ConversationWindow> {
  const peer = await startConversationPeer();
  const host = await openHostWindow({ ...options, chatServiceCertificate: peer.service.certificate });
  await loaded(host.session);
  await host.session.waitFor(`return document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
  return { peer, host, windowId: hostWindowId(host.pid()) };
}

export async function closeConversationWindow(opened: ConversationWindow | undefined): Promise<void> {
  await opened?.host.close();
  await opened?.peer.stop();
}
