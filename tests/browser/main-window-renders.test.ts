// While a reply streams, the sidebar stays as it is: its cards render again only when their own
// conversation's turns change, never once per delta. Renders are counted from React's commits
// through the developer-tools hook, the way React's own tools count them.
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { bundleHarness } from '../support/bundle-harness.ts';
import { browserPerFile } from './store.test-support.ts';
import type { WorkspaceSession } from '../../client/surfaces/services/index.ts';

/** The harness as one page of its own: React in its development build, names kept. */
async function startHarnessServer() {
  const harness = await bundleHarness('tests/browser/main-window-harness.tsx', 'mainWindowHarness');
  const server = createServer((req, res) => {
    if (req.url === '/harness.js') res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' }).end(harness.js);
    else res.writeHead(200, { 'content-type': 'text/html' }).end(`<!doctype html><html><head><meta charset="utf-8"><style>${harness.css}</style><script src="/harness.js"></script></head><body></body></html>`);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    stop: () => {
      server.closeAllConnections();
      return new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}

const state = browserPerFile(startHarnessServer);

type TestWindow = {
  __renders: Record<string, number>;
  __commits: number;
  __session: WorkspaceSession;
  __script(next: { deltas: string[]; gapMs: number }): void;
  mainWindowHarness: { mountMainWindow(): WorkspaceSession };
};

/** Counts, per component name, the fibers that did work in each commit. */
function installRenderCounter(): void {
  const PerformedWork = 1;
  const w = window as unknown as TestWindow & { __REACT_DEVTOOLS_GLOBAL_HOOK__: unknown };
  w.__renders = {};
  w.__commits = 0;
  let previous = new Set<object>();
  type Fiber = { type: unknown; flags: number; child: Fiber | null; sibling: Fiber | null };
  const nameOf = (type: unknown): string | null => {
    if (typeof type === 'function') return (type as { name?: string }).name ?? null;
    if (type && typeof type === 'object' && 'type' in type) return nameOf((type as { type: unknown }).type);
    return null;
  };
  w.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject(renderer: unknown) {
      (this as { renderers: Map<number, unknown> }).renderers.set(1, renderer);
      return 1;
    },
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
    onCommitFiberRoot(_id: number, root: { current: Fiber }) {
      w.__commits += 1;
      const seen = new Set<object>();
      const stack: Fiber[] = [root.current];
      while (stack.length > 0) {
        const fiber = stack.pop()!;
        seen.add(fiber);
        // A fiber object kept from the last commit was not visited at all; a new one that did work rendered.
        if ((fiber.flags & PerformedWork) !== 0 && !previous.has(fiber)) {
          const name = nameOf(fiber.type);
          if (name) w.__renders[name] = (w.__renders[name] ?? 0) + 1;
        }
        if (fiber.child) stack.push(fiber.child);
        if (fiber.sibling) stack.push(fiber.sibling);
      }
      previous = seen;
    },
  };
}

async function openHarness(): Promise<Page> {
  const page = await state.context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(installRenderCounter);
  await page.goto(state.server.origin);
  await page.evaluate(() => {
    const w = window as unknown as TestWindow;
    w.__session = w.mainWindowHarness.mountMainWindow();
  });
  await page.getByRole('list', { name: 'Conversations' }).waitFor();
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

describe('the sidebar while a reply streams', () => {
  it('a reply of 40 deltas renders the thread many times and the sidebar a few', async () => {
    const page = await openHarness();
    const counts = await page.evaluate(async () => {
      const w = window as unknown as TestWindow;
      w.__script({ deltas: Array.from({ length: 40 }, (_, i) => `word${i} `), gapMs: 20 });
      await new Promise((resolve) => setTimeout(resolve, 300));
      w.__renders = {};
      w.__commits = 0;
      await w.__session.replies.sendMessage('ws-pocketparley', 'How did she sleep this week?');
      await w.__session.replies.whenIdle();
      await new Promise((resolve) => setTimeout(resolve, 200));
      const last = w.__session.board.getSnapshot().items.filter((item) => item.workspaceId === 'ws-pocketparley').at(-1);
      return { renders: w.__renders, commits: w.__commits, reply: last?.content ?? '' };
    });
    expect(counts.reply).toContain("word39");
    // The reply did reach the screen delta by delta...
    expect(counts.commits).toBeGreaterThanOrEqual(20);
    // ...while the sidebar's cards rendered only for the turns the board gained: the message, the
    // reply, its final text. The other card and the sidebar itself did not render at all.
    expect(counts.renders.ConversationCard ?? 0).toBeLessThanOrEqual(4);
    expect(counts.renders.Sidebar ?? 0).toBe(0);
    expect(counts.renders.SidebarHeader ?? 0).toBe(0);
  });
});
