// Renders a client component into a fresh element of a module-server page, for browser suites:
// loadModules(page, { ui: '/tests/support/react-render.tsx', c: '/client/...tsx' }), then
// page.evaluate(() => window.__modules.ui.renderInto(window.__modules.c.Thing, {...})).
import { createElement, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';

export interface Rendered {
  container: HTMLElement;
  unmount(): void;
}

export function renderInto<P extends object>(component: ComponentType<P>, props: P): Rendered {
  const container = document.createElement('div');
  document.body.append(container);
  const root: Root = createRoot(container);
  flushSync(() => root.render(createElement(component, props)));
  return {
    container,
    unmount: () => {
      root.unmount();
      container.remove();
    },
  };
}
