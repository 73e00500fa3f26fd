// The benchmarks' probe, evaluated in the page after it has loaded (the same text in Chromium and
// in the real window's WebKit, neither of which lets a driver run a script before the client's
// own). It reads what the page does without changing the client:
// - frames: a requestAnimationFrame loop of its own marks every display frame; the client's frame
//   callbacks (looked up at call time) are wrapped, each timed together with the microtasks it
//   starts, which is where React renders and commits a store change;
// - commits: React's fiber root gets an accessor on `current`, which React sets once per commit;
// - DOM mutation batches in the thread, per frame;
// - renders of the Markdown blocks of one card: a memoised block that renders gets a new props
//   object on its fiber, one that bails out keeps the old one, so comparing the props object at
//   every frame tells renders from bail-outs;
// - long tasks: the Long Tasks API where the engine has it, and everywhere a chain of zero-delay
//   timers whose gaps show the main thread held for longer than 50 ms;
// - snapshot saves: puts into the database's "snapshots" store.
// Everything lands in window.__bench; nothing is sent anywhere.
(function installBenchProbe() {
  if (window.__bench) return;
  const now = () => performance.now();
  const rawRequest = window.requestAnimationFrame.bind(window);

  const bench = {
    running: false,
    frames: [],
    commits: [],
    saves: [],
    longTasks: [],
    timerGaps: [],
    marks: {},
    blocks: null,
    pollMs: 0,
  };
  window.__bench = bench;

  // --- React's root -------------------------------------------------------------------------
  function fiberRoot() {
    const container = document.getElementById('root');
    const key = container && Object.keys(container).find((name) => name.startsWith('__reactContainer$'));
    return key ? container[key].stateNode : null;
  }
  const root = fiberRoot();
  let frame = null;
  if (root) {
    let current = root.current;
    Object.defineProperty(root, 'current', {
      configurable: true,
      get: () => current,
      set(value) {
        current = value;
        if (!bench.running) return;
        bench.commits.push(now());
        if (frame) frame.commits += 1;
      },
    });
  }

  // --- frames -------------------------------------------------------------------------------
  function closeFrame(at) {
    if (!frame) return;
    frame.end = at;
    bench.frames.push(frame);
    frame = null;
  }
  function marker(vsync) {
    if (!bench.running) return;
    const at = now();
    closeFrame(at);
    const spent = pollBlocks();
    bench.pollMs += spent;
    frame = { start: at, vsync, end: 0, script: 0, callbacks: 0, commits: 0, batches: 0 };
    rawRequest(marker);
  }
  window.requestAnimationFrame = function benchFrame(callback) {
    return rawRequest((vsync) => {
      const started = now();
      try {
        callback(vsync);
      } finally {
        // Queued after the callback's own microtasks (React's render and commit of a store change).
        queueMicrotask(() => {
          if (!frame) return;
          frame.script += now() - started;
          frame.callbacks += 1;
        });
      }
    });
  };

  const mutations = new MutationObserver(() => {
    if (frame) frame.batches += 1;
  });

  // --- long tasks -----------------------------------------------------------------------------
  if (typeof PerformanceObserver === 'function' && (PerformanceObserver.supportedEntryTypes || []).includes('longtask')) {
    new PerformanceObserver((list) => {
      if (!bench.running) return;
      for (const entry of list.getEntries()) bench.longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ entryTypes: ['longtask'] });
    bench.longTaskApi = true;
  } else {
    bench.longTaskApi = false;
  }
  let lastTick = 0;
  function tick() {
    if (!bench.running) return;
    const at = now();
    if (lastTick && at - lastTick > 50) bench.timerGaps.push({ start: lastTick, duration: at - lastTick });
    lastTick = at;
    setTimeout(tick, 0);
  }

  // --- snapshot saves ------------------------------------------------------------------------
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function benchPut(value, key) {
    if (this.name === 'snapshots') bench.saves.push({ at: now(), key: key === undefined ? null : String(key), items: value && Array.isArray(value.items) ? value.items.length : null });
    return put.apply(this, arguments);
  };

  // --- Markdown blocks of one card -------------------------------------------------------------
  function fiberOf(element) {
    const key = Object.keys(element).find((name) => name.startsWith('__reactFiber$'));
    return key ? element[key] : null;
  }
  /** The current fiber of a host element: found from the root down, so never a stale alternate. */
  function currentFiberOf(element) {
    const target = fiberOf(element);
    if (!root || !target) return null;
    const stack = [root.current];
    while (stack.length > 0) {
      const fiber = stack.pop();
      if (fiber === target || fiber === target.alternate) return fiber;
      // Only host fibers that contain the element lead to it; other fibers are passed through.
      if (fiber.tag === 5 && fiber.stateNode && fiber.stateNode.contains && !fiber.stateNode.contains(element)) continue;
      for (let child = fiber.child; child; child = child.sibling) stack.push(child);
    }
    return null;
  }
  function blockFibers(surface) {
    const found = [];
    const stack = surface.child ? [surface.child] : [];
    while (stack.length > 0) {
      const fiber = stack.pop();
      if (fiber.sibling) stack.push(fiber.sibling);
      const props = fiber.memoizedProps;
      if (props && typeof props === 'object' && 'source' in props && 'idPrefix' in props) found.push(fiber);
      else if (fiber.child) stack.push(fiber.child);
    }
    return found;
  }
  function firstNode(fiber) {
    const stack = [fiber];
    while (stack.length > 0) {
      const next = stack.pop();
      if ((next.tag === 5 || next.tag === 6) && next.stateNode) return next.stateNode;
      if (next.sibling && next !== fiber) stack.push(next.sibling);
      if (next.child) stack.push(next.child);
    }
    return null;
  }
  function pollBlocks() {
    const watch = bench.blocks;
    if (!watch) return 0;
    const started = now();
    if (watch.selector === null) {
      // The reply being written: found once it is on the board, then followed by its id.
      const running = document.querySelector('.turn-row[data-side="assistant"] article[data-running="true"]');
      if (!running) return now() - started;
      watch.selector = '[data-thread-item="' + CSS.escape(running.closest('[data-thread-item]').dataset.threadItem) + '"]';
    }
    const card = document.querySelector(watch.selector);
    const article = card && card.querySelector('article');
    if (article && article.dataset.running !== 'true' && bench.marks.final === undefined) bench.marks.final = started;
    const element = card && card.querySelector('.markdown-surface');
    const surface = element && currentFiberOf(element);
    if (!surface) return now() - started;
    const fibers = blockFibers(surface);
    if (fibers.length > 0 && bench.marks.firstText === undefined) bench.marks.firstText = started;
    let last = -1;
    for (const fiber of fibers) {
      const index = Number(fiber.key);
      last = Math.max(last, index);
      const seen = watch.byKey.get(index);
      if (!seen) {
        watch.byKey.set(index, { props: fiber.memoizedProps, renders: 1, finished: false, rendersAfterFinish: 0, node: null });
        continue;
      }
      if (seen.props !== fiber.memoizedProps) {
        seen.props = fiber.memoizedProps;
        seen.renders += 1;
        if (seen.finished) seen.rendersAfterFinish += 1;
      }
    }
    // A block is finished once a later one exists: it rendered its final form in that same commit.
    for (const [index, seen] of watch.byKey) {
      if (index < last && !seen.finished) {
        seen.finished = true;
        const fiber = fibers.find((candidate) => Number(candidate.key) === index);
        seen.node = fiber ? firstNode(fiber) : null;
      }
    }
    return now() - started;
  }

  // --- control -------------------------------------------------------------------------------
  bench.start = function start(options) {
    bench.frames = [];
    bench.commits = [];
    bench.longTasks = [];
    bench.timerGaps = [];
    bench.saves = [];
    bench.pollMs = 0;
    bench.marks = { started: now() };
    // blocksOf: a card's selector, or null for the reply about to be written.
    bench.blocks = options && 'blocksOf' in options ? { selector: options.blocksOf, byKey: new Map() } : null;
    const lane = document.querySelector(options && options.mutationsIn ? options.mutationsIn : '#root');
    if (lane) mutations.observe(lane, { childList: true, characterData: true, subtree: true });
    bench.running = true;
    lastTick = 0;
    rawRequest(marker);
    setTimeout(tick, 0);
  };
  bench.stop = function stop() {
    pollBlocks();
    closeFrame(now());
    bench.running = false;
    mutations.disconnect();
    const blocks = bench.blocks
      ? [...bench.blocks.byKey.entries()]
          .sort((a, b) => a[0] - b[0])
          .map(([index, seen]) => ({
            index,
            renders: seen.renders,
            finished: seen.finished,
            rendersAfterFinish: seen.rendersAfterFinish,
            keptNode: seen.node ? seen.node.isConnected : null,
          }))
      : null;
    return {
      frames: bench.frames,
      commits: bench.commits,
      saves: bench.saves,
      longTasks: bench.longTasks,
      longTaskApi: bench.longTaskApi,
      timerGaps: bench.timerGaps,
      marks: bench.marks,
      blocks,
      pollMs: bench.pollMs,
      timeResolution: resolution(),
    };
  };
  bench.mark = function mark(name) {
    bench.marks[name] = now();
  };
  /** The smallest step performance.now() takes here. */
  function resolution() {
    let smallest = Infinity;
    for (let i = 0; i < 200; i += 1) {
      const a = now();
      let b = now();
      while (b === a) b = now();
      smallest = Math.min(smallest, b - a);
    }
    return smallest;
  }

  /**
   * Resolves once `ready()` holds and the frame that first shows it has been rendered: the first
   * frame callback after it, then a task queued from there, which runs once that frame is drawn.
   */
  bench.paintedWhen = function paintedWhen(ready, from) {
    return new Promise((resolve) => {
      const done = () => {
        const inDocument = now() - from;
        rawRequest(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve({ inDocument, painted: now() - from });
          channel.port2.postMessage(null);
        });
      };
      if (ready()) return done();
      const observer = new MutationObserver(() => {
        if (!ready()) return;
        observer.disconnect();
        done();
      });
      observer.observe(document.body, { childList: true, subtree: true, attributes: true });
    });
  };
})();
//# sourceURL=halvera-bench-probe.js
