import { describe, expect, it } from 'vitest';
import { modulePagePerFile } from '../../../../tests/support/module-page.ts';
import type * as Modal from './modal.browser.ts';

const modulePage = modulePagePerFile({ modal: '/client/surfaces/controls/modal/modal.browser.ts' });

const focused = () => modulePage().evaluate(() => document.activeElement?.id ?? '');

describe('a modal overlay in a real page', () => {
  it('Tab goes round the drawn, enabled controls and brings an outside focus back in', async () => {
    await modulePage().evaluate(() => {
      const m = (window as unknown as { __modules: { modal: typeof Modal } }).__modules.modal;
      document.body.innerHTML = `
        <button id="behind">Behind</button>
        <div id="overlay">
          <button id="a">A</button>
          <button id="hidden" style="display:none">Hidden</button>
          <input id="b" />
          <button id="off" disabled>Off</button>
          <div style="position:fixed; top:0; right:0"><button id="c">C</button></div>
          <button id="gone" style="visibility:hidden">Gone</button>
        </div>`;
      const overlay = document.getElementById('overlay')!;
      overlay.addEventListener('keydown', (event) => void m.keepTabInside(event, overlay));
      document.addEventListener('keydown', (event) => {
        // A focus outside the overlay is led back in as the overlay's own handler would be asked to.
        if (!overlay.contains(document.activeElement)) m.keepTabInside(event, overlay);
      });
      document.getElementById('c')!.focus();
    });
    const walk: string[] = [];
    for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab']) {
      await modulePage().keyboard.press(key);
      walk.push(await focused());
    }
    // The fixed-position control has no offset parent and still counts; the hidden ones never do.
    expect(walk).toEqual(['a', 'b', 'c', 'b', 'a']);
    await modulePage().keyboard.press('Shift+Tab');
    expect(await focused()).toBe('c');

    await modulePage().evaluate(() => document.getElementById('behind')!.focus());
    await modulePage().keyboard.press('Tab');
    expect(await focused()).toBe('a');
  });

  it('makes the rest of the page inert and frees only what it made inert', async () => {
    const states = await modulePage().evaluate(() => {
      const m = (window as unknown as { __modules: { modal: typeof Modal } }).__modules.modal;
      document.body.innerHTML = `<main id="main"></main><aside id="already" inert></aside><div id="layer"><section id="sheet"></section></div>`;
      const read = () => ['main', 'already', 'layer'].map((id) => (document.getElementById(id) as HTMLElement).inert);
      const undo = m.inertOutside(document.getElementById('sheet')!);
      const open = read();
      undo();
      return { open, closed: read() };
    });
    expect(states).toEqual({ open: [true, true, false], closed: [false, true, false] });
  });

  it('a newly opened overlay focuses its marked control first, else its first drawn one', async () => {
    const firsts = await modulePage().evaluate(() => {
      const m = (window as unknown as { __modules: { modal: typeof Modal } }).__modules.modal;
      document.body.innerHTML = `<div id="one"><button style="display:none">x</button><button id="plain">y</button></div>
        <div id="two"><button>x</button><button id="marked" data-autofocus>y</button></div><div id="three"></div>`;
      return ['one', 'two', 'three'].map((id) => m.firstTabStop(document.getElementById(id)!)?.id ?? null);
    });
    expect(firsts).toEqual(['plain', 'marked', null]);
  });
});
