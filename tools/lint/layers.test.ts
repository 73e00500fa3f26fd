import path from 'node:path';
import { RuleTester } from 'eslint';
import tseslint from 'typescript-eslint';
import { describe, expect, it } from 'vitest';
import { clientGraph, importCycles, importsOf, type ImportGraph } from './import-graph.ts';
import { layersPlugin } from './layers.js';

const client = path.resolve(import.meta.dirname, '../../client');
const at = (relative: string) => path.join(client, relative);

describe('the layer rule', () => {
  RuleTester.describe = describe;
  RuleTester.it = it;
  const tester = new RuleTester({ languageOptions: { parser: tseslint.parser as never } });
  tester.run('layer-order', layersPlugin.rules['layer-order'], {
    valid: [
      { filename: at('boards/item-ops.ts'), code: "import { x } from '../conversation/turns/ordering.ts';" },
      { filename: at('store/policy.ts'), code: "import type { Workspace } from '../model/workspace.ts';" },
      { filename: at('main.tsx'), code: "import { boot } from './app/boot.tsx';" },
      { filename: at('privacy/audit.test.ts'), code: "import { createMemoryAdapter } from '../store/memory-adapter.ts';" },
      { filename: at('surfaces/a/view.tsx'), code: "import './view.css';" },
    ],
    invalid: [
      // A planted import that runs up the layers: a record module reaching for the board layer.
      { filename: at('model/turn.ts'), code: "import type { x } from '../boards/workspace.ts';", errors: [{ messageId: 'upward' }] },
      { filename: at('conversation/turns/recovery.ts'), code: "import { y } from '../../store/snapshot.ts';", errors: [{ messageId: 'upward' }] },
      { filename: at('frame/edition.ts'), code: "export { z } from '../connections/catalogue.ts';", errors: [{ messageId: 'upward' }] },
      { filename: at('surfaces/a/view.tsx'), code: "import { createServices } from '../../app/services.browser.ts';", errors: [{ messageId: 'app' }] },
      { filename: at('privacy/audit.test.ts'), code: "import { boot } from '../app/boot.tsx';", errors: [{ messageId: 'app' }] },
      { filename: at('boards/item-ops.ts'), code: "import { x } from './workspace';", errors: [{ messageId: 'extension' }] },
    ],
  });
});

describe('the client import graph', () => {
  it('has no cycle among the client files', () => {
    const cycles = importCycles(clientGraph(client)).map((cycle) => cycle.map((file) => path.relative(client, file)));
    expect(cycles).toEqual([]);
  });

  it('finds a planted cycle, a self-import and nothing in a chain', () => {
    const graph: ImportGraph = new Map([
      ['a.ts', ['b.ts']],
      ['b.ts', ['c.ts']],
      ['c.ts', ['a.ts']],
      ['d.ts', ['d.ts']],
      ['e.ts', ['a.ts']],
    ]);
    expect(importCycles(graph)).toEqual([['a.ts', 'b.ts', 'c.ts'], ['d.ts']]);
  });

  it('reads static, re-exported, type-only and dynamic imports', () => {
    const text = [
      "import type { A } from './a.ts';",
      "export { B } from '../b.tsx';",
      "const C = lazy(() => import('./c.tsx'));",
      "import React from 'react';",
      "import './style.css';",
    ].join('\n');
    expect(importsOf('/x/y/file.ts', text)).toEqual(['/x/y/a.ts', '/x/b.tsx', '/x/y/c.tsx']);
  });
});
