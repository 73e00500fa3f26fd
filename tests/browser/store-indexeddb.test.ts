// The on-device store in real Chromium against its real IndexedDB: what is written, what comes
// back after a reload, what two windows tell each other, and what happens when the database fails.
import { describe, expect, it } from 'vitest';
import type * as StoreModule from '../../tests/support/page-store.ts';
import { startModuleServer } from '../support/module-server.ts';
import {
  board,
  browserPerFile,
  databaseShape,
  deleteDatabase,
  rawGet,
  rawKeys,
  rawPut,
  readLoadAttempts,
  reloadStore,
  storePage,
  upgradeDatabaseTo,
} from './store.test-support.ts';

type Modules = { __modules: { store: typeof StoreModule } };
const POLICY = 'indexeddb-development';

const pages = browserPerFile(startModuleServer);

describe('the store against the real IndexedDB', () => {
  it('first start with an empty database: nothing is live, the nine stores exist at version 3, one load is counted', async () => {
    const page = await storePage(pages.context, pages.server);
    const opened = await page.evaluate((policy) => (window as unknown as Modules).__modules.store.openWorkspaceSnapshot(policy), POLICY);
    expect(opened).toBeNull();
    expect(await databaseShape(page)).toEqual({
      version: 3,
      stores: ['audit', 'drafts', 'evidence', 'library', 'outbox', 'participants', 'skills', 'snapshots', 'tools'],
    });
    expect(await readLoadAttempts(page)).toBe('1');
    expect(await page.evaluate((policy) => (window as unknown as Modules).__modules.store.readSaveStatus(policy), POLICY)).toBe('development');
  });

  it('a saved board comes back after a reload as the same board, and versions keep growing', async () => {
    const page = await storePage(pages.context, pages.server);
    const saved = await page.evaluate(
      async ([policy, snapshot]) => {
        const { store } = (window as unknown as Modules).__modules;
        await store.openWorkspaceSnapshot(policy);
        return store.persistWorkspaceSnapshot(policy, snapshot);
      },
      [POLICY, board()] as const,
    );
    expect(saved).toEqual({ ok: true, version: 1 });

    await reloadStore(page);
    const reopened = await page.evaluate((policy) => (window as unknown as Modules).__modules.store.openWorkspaceSnapshot(policy), POLICY);
    expect(reopened?.items.find((item) => item.id === 'note-1')).toEqual(board().items[0]);
    expect(reopened?.workspaces.slice(0, 2)).toEqual(board().workspaces);
    expect(reopened?.groupingMode).toBe('feeling');
    // Opening brought in the demonstration conversations and wrote them back once.
    expect(reopened?.version).toBe(2);
    expect(reopened?.workspaces.some((w) => w.id.startsWith('chat-mock-'))).toBe(true);

    const next = await page.evaluate(
      ([policy, snapshot]) => (window as unknown as Modules).__modules.store.persistWorkspaceSnapshot(policy, snapshot),
      [POLICY, board()] as const,
    );
    expect(next.version).toBe(3);
    expect(await rawGet(page, 'snapshots', 'active-board')).toMatchObject({ version: 3, groupingMode: 'feeling' });
  });

  it('a temporary conversation is never written: not its workspace, items, turns nor audit events', async () => {
    const page = await storePage(pages.context, pages.server);
    const memoryTurns = await page.evaluate(
      async ([policy, snapshot]) => {
        const { store } = (window as unknown as Modules).__modules;
        await store.openWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, snapshot);
        const temporary = store.storeFor(policy, 'chat-incognito', snapshot.workspaces as never);
        await temporary.appendTurn({ id: 'turn-local-x-0', workspaceId: 'chat-incognito', authorId: 'incognito-participant', authorRole: 'patient', parentTurnId: null, sequence: 1, lifecycle: 'stored', createdAt: '2026-03-01T10:00:00.000Z', blocks: [] });
        await temporary.recordAuditEvent({ id: 'audit-x', workspaceId: 'chat-incognito', actorId: 'local-development-user', action: 'message-retried', targetId: 'turn-local-x-0', timestamp: '2026-03-01T10:00:00.000Z' });
        const marked = store.storeFor(policy, 'chat-secret', snapshot.workspaces as never);
        await marked.appendTurn({ id: 'turn-local-y-0', workspaceId: 'chat-secret', authorId: 'p', authorRole: 'patient', parentTurnId: null, sequence: 1, lifecycle: 'stored', createdAt: '2026-03-01T10:00:00.000Z', blocks: [] });
        return (await temporary.loadWorkspace('chat-incognito')).turns.map((t) => t.id);
      },
      [
        POLICY,
        board({
          workspaces: [
            { id: 'chat-incognito', name: 'Incognito', color: '#64748b', kind: 'conversation', ephemeral: true },
            { id: 'chat-secret', name: 'Marked', color: '#64748b', kind: 'conversation', ephemeral: true },
          ],
          items: [
            { id: 'inc-1', workspaceId: 'chat-incognito', type: 'text', name: '', title: '', content: 'private', description: '', createdAt: '' },
            { id: 'sec-1', workspaceId: 'chat-secret', type: 'text', name: '', title: '', content: 'private', description: '', createdAt: '' },
          ],
          activeWorkspaceId: 'chat-incognito',
        }),
      ] as const,
    );
    expect(memoryTurns).toEqual(['turn-local-x-0']);
    const live = (await rawGet(page, 'snapshots', 'active-board')) as { workspaces: { id: string }[]; items: { id: string }[]; activeWorkspaceId: string };
    expect(live.workspaces.map((w) => w.id)).toEqual(['ws-pocketparley', 'ws-default']);
    expect(live.items.map((i) => i.id)).toEqual(['note-1']);
    expect(live.activeWorkspaceId).toBe('ws-pocketparley');
    expect(await rawKeys(page, 'outbox')).toEqual([]);
    expect(await rawKeys(page, 'audit')).toEqual([]);
  });

  it('two pages of one origin exchange saves; a notice not above the cached version is ignored', async () => {
    const a = await storePage(pages.context, pages.server);
    const b = await storePage(pages.context, pages.server);
    for (const page of [a, b]) {
      await page.evaluate((policy) => {
        const { store } = (window as unknown as Modules).__modules;
        const heard: number[] = [];
        (window as unknown as { heard: number[] }).heard = heard;
        store.watchWorkspaceSnapshot(policy, (snapshot) => heard.push(snapshot.version));
        return store.openWorkspaceSnapshot(policy);
      }, POLICY);
    }
    const saveIn = (page: typeof a, groupingMode: string) =>
      page.evaluate(
        ([policy, snapshot]) => (window as unknown as Modules).__modules.store.persistWorkspaceSnapshot(policy, snapshot),
        [POLICY, { ...board(), groupingMode }] as const,
      );
    const heardIn = (page: typeof a) => page.evaluate(() => (window as unknown as { heard: number[] }).heard);

    expect(await saveIn(a, 'type')).toEqual({ ok: true, version: 1 });
    await expect.poll(() => heardIn(b)).toEqual([1]);
    expect(await b.evaluate((policy) => (window as unknown as Modules).__modules.store.cachedWorkspaceSnapshot(policy)?.groupingMode, POLICY)).toBe('type');
    expect(await saveIn(b, 'date')).toEqual({ ok: true, version: 2 });
    await expect.poll(() => heardIn(a)).toEqual([2]);
    expect(await heardIn(b)).toEqual([1]);

    // A third window posting an older record, then a newer one, on the same channel.
    const c = await storePage(pages.context, pages.server);
    await c.evaluate(
      ([name, snapshot]) => {
        const channel = new BroadcastChannel(name);
        channel.postMessage({ ...snapshot, version: 2 });
        channel.postMessage({ ...snapshot, version: 'seven' });
        channel.postMessage({ ...snapshot, groupingMode: 'status', version: 9 });
      },
      ['pocketparley-clinical-development', board()] as const,
    );
    await expect.poll(() => heardIn(a)).toEqual([2, 9]);
    expect(await saveIn(a, 'feeling')).toMatchObject({ version: 10 });
  });

  it('a deleted demonstration conversation comes back at the next start; one with an item moved out does not', async () => {
    const page = await storePage(pages.context, pages.server);
    const first = await page.evaluate(
      async ([policy, snapshot]) => {
        const { store } = (window as unknown as Modules).__modules;
        await store.openWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, snapshot);
        await store.openWorkspaceSnapshot(policy);
        return store.cachedWorkspaceSnapshot(policy);
      },
      [POLICY, board()] as const,
    );
    const demo = first!.workspaces.filter((w) => w.id.startsWith('chat-mock-')).map((w) => w.id);
    expect(demo).toEqual(['chat-mock-medication-review', 'chat-mock-blood-pressure']);
    const movedItem = first!.items.find((i) => i.workspaceId === 'chat-mock-blood-pressure')!;

    // The user deletes one conversation outright and moves an item out of the other.
    const edited = {
      ...first!,
      workspaces: first!.workspaces.filter((w) => !w.id.startsWith('chat-mock-')),
      items: [
        ...first!.items.filter((i) => !i.workspaceId.startsWith('chat-mock-')),
        { ...movedItem, workspaceId: 'ws-deleted', previousWorkspaceId: 'chat-mock-blood-pressure', deletedAt: '2026-03-07T00:00:00.000Z' },
      ],
    };
    await page.evaluate(
      ([policy, snapshot]) => (window as unknown as Modules).__modules.store.persistWorkspaceSnapshot(policy, snapshot as never),
      [POLICY, edited] as const,
    );
    await reloadStore(page);
    const next = await page.evaluate((policy) => (window as unknown as Modules).__modules.store.openWorkspaceSnapshot(policy), POLICY);
    expect(next!.workspaces.filter((w) => w.id.startsWith('chat-mock-')).map((w) => w.id)).toEqual(['chat-mock-medication-review']);
    expect(next!.items.filter((i) => i.workspaceId === 'chat-mock-medication-review')).toHaveLength(4);
    expect(next!.items.filter((i) => i.id === movedItem.id)).toHaveLength(1);
  });

  it('the outbox record of a turn wins over its board item; generations reach both', async () => {
    const page = await storePage(pages.context, pages.server);
    const result = await page.evaluate(
      async ([policy, snapshot]) => {
        const { store } = (window as unknown as Modules).__modules;
        await store.openWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, snapshot as never);
        const persistent = store.storeFor(policy, 'chat-a', []);
        await persistent.appendTurn({ id: 'turn-assistant-2', workspaceId: 'chat-a', authorId: 'assistant', authorRole: 'assistant', parentTurnId: 'turn-local-1-0', sequence: 2, lifecycle: 'queued', createdAt: '2026-03-01T10:00:05.000Z', blocks: [], generation: { status: 'pending', startedAt: '2026-03-01T10:00:05.000Z' } });
        await persistent.updateTurnGeneration('turn-assistant-2', { status: 'complete', startedAt: '2026-03-01T10:00:05.000Z', completedAt: '2026-03-01T10:00:09.000Z' });
        await persistent.updateTurnLifecycle('turn-assistant-2', 'stored');
        await persistent.updateTurnLifecycle('no-such-turn', 'stored');
        const { turns } = await persistent.loadWorkspace('chat-a');
        return { turns };
      },
      [
        POLICY,
        board({
          workspaces: [{ id: 'chat-a', name: 'A', color: '#64748b', kind: 'conversation' }],
          items: [
            { id: 'turn-local-1-0', turnId: 'turn-local-1-0', workspaceId: 'chat-a', type: 'text', name: '', title: '', content: 'hi', description: '', createdAt: '2026-03-01T10:00:00.000Z', actorId: 'p', authorRole: 'patient', sequence: 1, lifecycle: 'sending', blocks: [{ id: 'b', type: 'text', text: 'hi' }], attachment: { url: 'blob:x', name: 'x.png', type: 'image' } },
            { id: 'turn-assistant-2', turnId: 'turn-assistant-2', workspaceId: 'chat-a', type: 'text', name: '', title: '', content: '', description: '', createdAt: '2026-03-01T10:00:05.000Z', actorId: 'assistant', authorRole: 'assistant', sequence: 2, lifecycle: 'queued', generation: { status: 'streaming', startedAt: '2026-03-01T10:00:05.000Z' } },
          ],
        }),
      ] as const,
    );
    expect(result.turns.map((t) => [t.id, t.lifecycle, t.generation?.status ?? null])).toEqual([
      ['turn-local-1-0', 'sending', null],
      ['turn-assistant-2', 'stored', 'complete'],
    ]);
    // A legacy single attachment becomes the turn's media block.
    expect(result.turns[0]?.blocks[1]).toEqual({
      id: 'turn-local-1-0-media',
      type: 'media',
      media: { id: 'turn-local-1-0-attachment', type: 'image', url: 'blob:x', name: 'x.png', detail: 'Attached locally', origin: 'local' },
    });
    // The generation update rewrote the board item and saved the snapshot once more.
    const live = (await rawGet(page, 'snapshots', 'active-board')) as { version: number; items: { id: string; generation?: { status: string } }[] };
    expect(live.version).toBe(2);
    expect(live.items.find((i) => i.id === 'turn-assistant-2')?.generation?.status).toBe('complete');
  });

  it('drafts keep their occurrences across a reload; a new conversation workspace opens with its draft', async () => {
    const page = await storePage(pages.context, pages.server);
    const created = await page.evaluate(async (policy) => {
      const { store } = (window as unknown as Modules).__modules;
      await store.openWorkspaceSnapshot(policy);
      const persistent = store.storeFor(policy, 'chat-a', []);
      await persistent.saveComposerDraft('chat-a', { text: 'first', modelId: 'eden-review' });
      await persistent.saveComposerDraft('chat-a', { text: 'second' });
      await persistent.saveDraft('chat-b', 'only text');
      return persistent.createConversationWorkspace('Follow-up', 'seek_eu');
    }, POLICY);
    expect(created.workspace).toMatchObject({ name: 'Follow-up', color: '#7f3843', kind: 'conversation' });
    expect(created.workspace.id).toMatch(/^ws-\d+-[0-9a-z]{5}$/);

    await reloadStore(page);
    const read = await page.evaluate(
      async ([policy, id]) => {
        const { store } = (window as unknown as Modules).__modules;
        const persistent = store.storeFor(policy, 'chat-a', []);
        return {
          a: await persistent.loadComposerDraft('chat-a'),
          b: await persistent.loadComposerDraft('chat-b'),
          created: await persistent.loadComposerDraft(id),
          live: await persistent.loadSnapshot(),
        };
      },
      [POLICY, created.workspace.id] as const,
    );
    expect(read.a).toMatchObject({ text: 'second', modelId: 'gemini_eu', composerGeneration: 2, composerOccurrenceId: 'occ-chat-a-2' });
    expect(read.b).toEqual({ text: 'only text', modelId: 'gemini_eu', attachments: [], composerOccurrenceId: 'occ-chat-b-1', composerGeneration: 1 });
    expect(read.created).toMatchObject({ modelId: 'seek_eu', composerGeneration: 1 });
    expect(read.live?.activeWorkspaceId).toBe(created.workspace.id);
    expect(read.live?.workspaces.at(-1)).toEqual(created.workspace);
  });

  it('corrupted records in the database load without a crash, with defaults in place of what is invalid', async () => {
    const page = await storePage(pages.context, pages.server);
    await page.evaluate((policy) => (window as unknown as Modules).__modules.store.openWorkspaceSnapshot(policy), POLICY);
    await rawPut(page, 'snapshots', { items: [null, 7, { id: 'ok', workspaceId: 'ws-default', blocks: 'x' }], workspaces: 'none', activeWorkspaceId: 'chat-incognito', version: 'two' }, 'active-board');
    await rawPut(page, 'drafts', 'just a text', 'W');
    await rawPut(page, 'drafts', { text: 3, modelId: 'eden-quick', attachments: [{ id: 'a', type: 'audio', url: 'u', name: 'n', detail: 'd', origin: 'local' }] }, 'V');
    await rawPut(page, 'outbox', { id: 'turn-bad', workspaceId: 'chat-a', sequence: 'one', blocks: [null, { id: 'x', type: 'nope' }] });
    await rawPut(page, 'audit', { id: 'audit-bad', action: 'message-retried', timestamp: 5 });
    await rawPut(page, 'audit', { id: 'audit-no-action' });
    await reloadStore(page);
    const read = await page.evaluate(async (policy) => {
      const { store } = (window as unknown as Modules).__modules;
      const persistent = store.storeFor(policy, 'chat-a', []);
      return {
        snapshot: await store.openWorkspaceSnapshot(policy),
        plain: await persistent.loadComposerDraft('W'),
        record: await persistent.loadComposerDraft('V'),
        turns: (await persistent.loadWorkspace('chat-a')).turns,
        audit: await persistent.listAuditEvents(),
        status: store.readSaveStatus(policy),
      };
    }, POLICY);
    expect(read.snapshot?.items.map((i) => i.id)).toEqual(expect.arrayContaining(['ok']));
    expect(read.snapshot?.activeWorkspaceId).not.toBe('chat-incognito');
    expect(read.plain).toEqual({ text: 'just a text', modelId: 'gemini_eu', attachments: [], composerOccurrenceId: 'occ-W-1', composerGeneration: 1 });
    expect(read.record).toMatchObject({ text: '', modelId: 'seek_eu_lite', attachments: [] });
    expect(read.turns).toEqual([{ id: 'turn-bad', workspaceId: 'chat-a', authorId: 'unknown', authorRole: 'system', parentTurnId: null, sequence: 0, lifecycle: 'stored', createdAt: '1970-01-01T00:00:00.000Z', blocks: [] }]);
    expect(read.audit.map((e) => e.id)).toEqual(['audit-bad']);
    expect(read.status).toBe('development');
  });
});

describe('quarantine and its recovery in the real database', () => {
  it('sets the live snapshot aside in one transaction and restores the newest one from the console', async () => {
    const page = await storePage(pages.context, pages.server);
    const key = await page.evaluate(
      async ([policy, snapshot]) => {
        const { store } = (window as unknown as Modules).__modules;
        await store.openWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, snapshot);
        return store.quarantineSnapshot('reset requested from the crash surface');
      },
      [POLICY, board()] as const,
    );
    expect(key).toMatch(/^quarantine-\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(page.consoleLines).toContain(
      `[pocketparley] Snapshot quarantined as "${key}" (reset requested from the crash surface). Nothing was deleted — recover it with restoreQuarantinedSnapshot().`,
    );
    expect(await rawKeys(page, 'snapshots')).toEqual([key]);
    expect(await rawGet(page, 'snapshots', key!)).toMatchObject({ ...board(), version: 1, quarantineReason: 'reset requested from the crash surface' });
    expect(await readLoadAttempts(page)).toBeNull();
    expect(await page.evaluate(() => (window as unknown as Modules).__modules.store.quarantineSnapshot('again'))).toBeNull();

    // A new board is made meanwhile; restoring sets it aside instead of overwriting it.
    await page.evaluate(
      ([policy, snapshot]) => (window as unknown as Modules).__modules.store.persistWorkspaceSnapshot(policy, snapshot),
      [POLICY, { ...board(), groupingMode: 'date' }] as const,
    );
    const restored = await page.evaluate(() => (window as unknown as Modules).__modules.store.restoreQuarantinedSnapshot({ reload: false }));
    expect(restored).toBe(key);
    expect(await rawGet(page, 'snapshots', 'active-board')).toMatchObject({ groupingMode: 'feeling', items: board().items });
    const keys = await rawKeys(page, 'snapshots');
    expect(keys).toHaveLength(3);
    const setAside = keys.find((k) => k !== key && k !== 'active-board')!;
    expect(await rawGet(page, 'snapshots', setAside)).toMatchObject({ groupingMode: 'date', quarantineReason: 'set aside by restoreQuarantinedSnapshot()' });
  });
  it('a board set aside, by hand or by a load at three crashes, is not written back by a later save from outside the main window', async () => {
    const page = await storePage(pages.context, pages.server);
    const support = { id: 'ws-support', name: 'Support', description: 'Submissions from support links', color: '#64748b' };
    const submission = { id: 'support-1', workspaceId: 'ws-support', type: 'text', name: 'Ticket', title: 'Ticket', content: 'x', description: '', createdAt: '2026-03-01T10:00:00.000Z' };
    const outcome = await page.evaluate(
      async ([policy, snapshot, support, submission]) => {
        const { store } = (window as unknown as Modules).__modules;
        await store.openWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, snapshot);
        // The page life after the third crash: a second load finds the counter at 3.
        await store.openWorkspaceSnapshot(policy);
        localStorage.setItem('pocketparley:snapshot-load-attempts', '3');
        const reopened = await store.openWorkspaceSnapshot(policy);
        const afterLoad = store.cachedWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, snapshot);
        await store.openWorkspaceSnapshot(policy);
        await store.quarantineSnapshot('reset requested from the crash surface');
        const afterReset = store.cachedWorkspaceSnapshot(policy);
        const appended = await store.appendItemToSnapshot(policy, submission as never, support);
        return { reopened, afterLoad, afterReset, appended: appended.workspaces.map((w) => w.id) };
      },
      [POLICY, board(), support, submission] as const,
    );
    expect(outcome).toEqual({ reopened: null, afterLoad: null, afterReset: null, appended: ['ws-support'] });
    const live = (await rawGet(page, 'snapshots', 'active-board')) as { items: { id: string }[] };
    expect(live.items.map((i) => i.id)).toEqual(['support-1']);
    expect((await rawKeys(page, 'snapshots')).filter((k) => k.startsWith('quarantine-'))).toHaveLength(2);
  });
});

describe('failures of the real database', () => {
  it.each([
    ['the web view offers no IndexedDB', 'absent'],
    ['the database was upgraded by a newer build', 'newer'],
  ] as const)('%s: the load runs from memory with a warning and status "memory"', async (_label, fault) => {
    if (fault === 'absent') await pages.context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const page = await storePage(pages.context, pages.server);
    if (fault === 'newer') await upgradeDatabaseTo(page, 9);
    const outcome = await page.evaluate(async (policy) => {
      const { store } = (window as unknown as Modules).__modules;
      return { snapshot: await store.openWorkspaceSnapshot(policy), status: store.readSaveStatus(policy) };
    }, POLICY);
    expect(outcome).toEqual({ snapshot: null, status: 'memory' });
    expect(page.consoleLines.some((line) => line.startsWith('[pocketparley] IndexedDB unavailable; using memory-only development storage'))).toBe(true);
  });

  it('a write that fails reports "error" and keeps the board; once the database is back the next save writes it all', async () => {
    const page = await storePage(pages.context, pages.server);
    const saveWith = (groupingMode: string) =>
      page.evaluate(
        ([policy, snapshot]) => (window as unknown as Modules).__modules.store.persistWorkspaceSnapshot(policy, snapshot),
        [POLICY, { ...board(), groupingMode }] as const,
      );
    await page.evaluate((policy) => (window as unknown as Modules).__modules.store.openWorkspaceSnapshot(policy), POLICY);
    expect(await saveWith('type')).toEqual({ ok: true, version: 1 });

    await upgradeDatabaseTo(page, 4);
    expect(await saveWith('date')).toEqual({ ok: false, version: 2 });
    expect(await page.evaluate((policy) => (window as unknown as Modules).__modules.store.readSaveStatus(policy), POLICY)).toBe('error');
    expect(page.consoleLines.some((line) => line.startsWith('[pocketparley] Local development save failed'))).toBe(true);
    expect(await page.evaluate((policy) => (window as unknown as Modules).__modules.store.cachedWorkspaceSnapshot(policy)?.groupingMode, POLICY)).toBe('date');

    await deleteDatabase(page);
    expect(await saveWith('date')).toEqual({ ok: true, version: 3 });
    expect(await page.evaluate((policy) => (window as unknown as Modules).__modules.store.readSaveStatus(policy), POLICY)).toBe('development');
    expect(await rawGet(page, 'snapshots', 'active-board')).toMatchObject({ groupingMode: 'date', version: 3, items: board().items });
  });
});
