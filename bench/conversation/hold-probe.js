// A diagnostic for the streaming benchmark (STREAM_BENCH_HOLDS=1), installed after the page probe:
// it times, with the page clock, the synchronous part of the calls a hold was suspected in (the
// database's put and open, the broadcast post, structured clones, layout reads, JSON), the
// database's success and completion handlers with how long the next zero-delay timer then waited,
// the send button's click with the microtasks it starts (React's render of a discrete event), and
// any timer or event callback over 8 ms, and the page's changes outside the reply. The probe's
// result carries the entries as `diag`.
const log = [];
const st = window.setTimeout.bind(window);
const t = () => performance.now();
function wrap(obj, name, label, min) {
  const orig = obj[name];
  if (typeof orig !== 'function') return;
  obj[name] = function (...a) {
    const s = t();
    try { return orig.apply(this, a); } finally {
      const d = t() - s;
      if (d >= min) log.push({ label: label + (this && typeof this.name === 'string' ? ':' + this.name : ''), at: s, d });
    }
  };
}
wrap(IDBObjectStore.prototype, 'put', 'put', 0);
{
  // The size of each saved snapshot and what cloning it costs here, measured in a task of its own.
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value) {
    if (this.name === 'snapshots') {
      st(() => {
        const s = t();
        const text = JSON.stringify(value);
        const s2 = t();
        structuredClone(value);
        log.push({ label: `snapshot ${text.length} chars, ${value.items.length} items: stringify ${Math.round(s2 - s)} ms, clone`, at: s2, d: t() - s2 });
      }, 200);
    }
    return put.apply(this, arguments);
  };
}
wrap(IDBObjectStore.prototype, 'get', 'get', 1);
wrap(IDBObjectStore.prototype, 'getAll', 'getAll', 1);
wrap(IDBFactory.prototype, 'open', 'open', 1);
wrap(IDBDatabase.prototype, 'transaction', 'tx', 1);
wrap(IDBDatabase.prototype, 'close', 'close', 1);
wrap(BroadcastChannel.prototype, 'postMessage', 'post', 0);
wrap(window, 'structuredClone', 'clone', 1);
{ const c = HTMLElement.prototype.click; HTMLElement.prototype.click = function () { const s = t(); c.call(this); const s2 = t(); log.push({ label: 'click', at: s, d: s2 - s }); queueMicrotask(() => log.push({ label: 'click:micro', at: s2, d: t() - s2 })); st(() => log.push({ label: 'click:next', at: s2, d: t() - s2 }), 0); }; }
wrap(Storage.prototype, 'setItem', 'lsset', 1);
wrap(Element.prototype, 'getBoundingClientRect', 'rect', 3);
wrap(Element.prototype, 'animate', 'animate', 3);
wrap(JSON, 'stringify', 'stringify', 3);
wrap(JSON, 'parse', 'parse', 3);
window.setTimeout = function (fn, ms, ...rest) {
  if (typeof fn !== 'function') return st(fn, ms, ...rest);
  return st(function (...a) { const s = t(); try { return fn.apply(this, a); } finally { const d = t() - s; if (d >= 8) log.push({ label: 'timeout', at: s, d, src: String(fn).slice(0, 160) }); } }, ms, ...rest);
};
const ael = EventTarget.prototype.addEventListener;
const wrapped = new WeakMap();
EventTarget.prototype.addEventListener = function (type, fn, opts) {
  if (typeof fn !== 'function') return ael.call(this, type, fn, opts);
  let w = wrapped.get(fn);
  if (!w) { w = function (...a) { const s = t(); try { return fn.apply(this, a); } finally { const d = t() - s; if (d >= 8) log.push({ label: 'event:' + type, at: s, d, src: String(fn).slice(0, 160) }); } }; wrapped.set(fn, w); }
  return ael.call(this, type, w, opts);
};
const stop = window.__bench.stop;
window.__bench.stop = function () { return { ...stop(), diag: log }; };

const rel = EventTarget.prototype.removeEventListener;
EventTarget.prototype.removeEventListener = function (type, fn, opts) {
  return rel.call(this, type, (fn && wrapped.get(fn)) || fn, opts);
};
for (const [proto, prop] of [[IDBRequest.prototype, 'onsuccess'], [IDBTransaction.prototype, 'oncomplete'], [IDBOpenDBRequest.prototype, 'onsuccess']]) {
  const desc = Object.getOwnPropertyDescriptor(proto, prop);
  if (!desc || !desc.set) continue;
  Object.defineProperty(proto, prop, {
    configurable: true,
    get: desc.get,
    set(fn) {
      if (typeof fn !== 'function') return desc.set.call(this, fn);
      const lab = prop + (this instanceof IDBTransaction ? ':tx' : ':req');
      desc.set.call(this, function (...a) {
        const s = t();
        try { return fn.apply(this, a); } finally { const d = t() - s; log.push({ label: lab, at: s, d }); const s2 = t(); st(() => { const d2 = t() - s2; if (d2 > 8) log.push({ label: lab + ':next', at: s2, d: d2 }); }, 0); }
      });
    },
  });
}
// What changed on the page outside the reply's own Markdown, batch by batch: a hold with no such
// change around it is not the page's own doing.
new MutationObserver((records) => {
  const names = new Set();
  for (const record of records) {
    const element = record.target.nodeType === 1 ? record.target : record.target.parentElement;
    if (!element || element.closest('.markdown-surface')) continue;
    names.add(String(element.className || element.tagName).slice(0, 40) + (record.type === 'attributes' ? '@' + record.attributeName : ''));
  }
  if (names.size) log.push({ label: 'dom ' + [...names].slice(0, 6).join(' | '), at: t(), d: 0 });
}).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
