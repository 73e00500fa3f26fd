// A diagnostic for the long-conversation benchmark (LONG_BENCH_TASKS=1), installed after the page
// probe: a timeline, by the page clock, of what the main thread ran around a switch or a scroll
// hold. Frame callbacks, React's scheduler tasks (message ports), timers, events and resize
// observer callbacks are timed each; the gap from the end of a frame's callbacks to the next task
// is the engine's own rendering update (style, layout, paint). Entries land in
// window.__tasks.log as { label, at, d }; window.__tasks.take(from) returns and clears them.
(function installTaskProbe() {
  if (window.__tasks) return;
  const t = () => performance.now();
  const log = [];
  const push = (label, at, d) => log.push({ label, at: Math.round(at * 10) / 10, d: Math.round(d * 10) / 10 });
  const timed = (label, fn) =>
    function timedCallback(...a) {
      const s = t();
      try {
        return fn.apply(this, a);
      } finally {
        push(label, s, t() - s);
      }
    };
  const name = (fn) => String(fn).replace(/\s+/g, ' ').slice(0, 60);

  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (fn) {
    return raf.call(window, timed('raf ' + name(fn), fn));
  };
  const st = window.setTimeout;
  window.setTimeout = function (fn, ms, ...rest) {
    if (typeof fn !== 'function') return st.call(window, fn, ms, ...rest);
    return st.call(window, timed('timeout(' + (ms | 0) + ') ' + name(fn), fn), ms, ...rest);
  };
  const desc = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    configurable: true,
    get: desc.get,
    set(fn) {
      desc.set.call(this, typeof fn === 'function' ? timed('message ' + name(fn), fn) : fn);
    },
  });
  const RO = window.ResizeObserver;
  window.ResizeObserver = class extends RO {
    constructor(fn) {
      super(timed('resize ' + name(fn), fn));
    }
  };
  const ael = EventTarget.prototype.addEventListener;
  const wrapped = new WeakMap();
  EventTarget.prototype.addEventListener = function (type, fn, opts) {
    if (typeof fn !== 'function') return ael.call(this, type, fn, opts);
    let w = wrapped.get(fn);
    if (!w) {
      w = timed('event:' + type, fn);
      wrapped.set(fn, w);
    }
    return ael.call(this, type, w, opts);
  };
  const rel = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.removeEventListener = function (type, fn, opts) {
    return rel.call(this, type, (fn && wrapped.get(fn)) || fn, opts);
  };
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...a) {
    push('post', t(), 0);
    return post.apply(this, a);
  };
  // Whatever held the thread between two turns of a zero-delay timer chain, attributed or not.
  let last = 0;
  let chain = false;
  const tick = () => {
    if (!chain) return;
    const at = t();
    if (last && at - last > 6) push('held', last, at - last);
    last = at;
    st.call(window, tick, 0);
  };
  new MutationObserver((records) => push('dom ' + records.length, t(), 0)).observe(document.body, { subtree: true, childList: true });
  window.__tasks = {
    log,
    mark: (label) => push('mark ' + label, t(), 0),
    chain(on) {
      chain = on;
      last = 0;
      if (on) st.call(window, tick, 0);
    },
    take(from) {
      const out = log.filter((entry) => entry.at >= from);
      log.length = 0;
      return out;
    },
  };
})();
