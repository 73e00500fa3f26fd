// The client's folders form layers, each importing only the ones before it in LAYERS; app/ is the
// composition root and only the entry module imports it. Relative specifiers name their file
// with its extension, so that one module is always written one way.
import path from 'node:path';

export const LAYERS = ['model', 'frame', 'connections', 'privacy', 'conversation', 'boards', 'store', 'surfaces', 'app'];

const CLIENT = path.resolve(import.meta.dirname, '../../client');

/** The layer a file of the client belongs to, or null for files outside every layer. */
export function layerOf(file) {
  const relative = path.relative(CLIENT, file);
  if (relative.startsWith('..') || path.isAbsolute(relative)) return null;
  const first = relative.split(path.sep)[0];
  return LAYERS.includes(first) ? first : null;
}

const layerOrder = {
  meta: {
    type: 'problem',
    docs: { description: 'keeps the client layered: a folder imports only the layers before it' },
    messages: {
      upward: "client/{{from}}/ may not import from client/{{to}}/: {{from}} comes before {{to}} in the layers ({{order}}). Move the shared record into model/ or the code into the higher layer.",
      app: 'client/app/ is the composition root; only client/main.tsx imports it.',
      extension: 'Name the imported file with its extension ("{{specifier}}.ts" or ".tsx").',
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const own = layerOf(file);
    const isEntry = path.relative(CLIENT, file) === 'main.tsx';
    // Tests may set up real parts of any lower-or-higher layer (a memory store under a reply test);
    // what they may not do is reach into the composition root.
    const isTest = /\.test(-support)?\.tsx?$/.test(file) || /\.test\.browser\.tsx?$/.test(file);
    function check(node) {
      const specifier = node.source && node.source.value;
      if (typeof specifier !== 'string' || !specifier.startsWith('.')) return;
      if (!/\.[a-z0-9]+$/i.test(specifier)) {
        context.report({ node: node.source, messageId: 'extension', data: { specifier } });
      }
      const target = layerOf(path.resolve(path.dirname(file), specifier));
      if (target === null) return;
      if (target === 'app' && own !== 'app' && !isEntry) {
        context.report({ node: node.source, messageId: 'app' });
        return;
      }
      if (own === null || target === 'app' || isTest) return;
      if (LAYERS.indexOf(target) > LAYERS.indexOf(own)) {
        context.report({ node: node.source, messageId: 'upward', data: { from: own, to: target, order: LAYERS.join(', ') } });
      }
    }
    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

export const layersPlugin = { rules: { 'layer-order': layerOrder } };
