// The built client, served as the host serves it, readies the faces of a reply's code soon after
// start, with no code anywhere on screen: a reply's first code block must not be where the engine
// first lays text out in them.
import { describe, expect, it } from 'vitest';
import { CODE_FACES } from '../../client/surfaces/conversation/markdown/code-faces.browser.ts';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);

describe('code faces', () => {
  it('loads every face a reply draws its code in before any code is shown', async () => {
    const page = await pages.context.newPage();
    await page.goto(pages.server.origin + '/');
    await page.locator('.board-root[data-board="ready"] .main-window').waitFor();
    expect(await page.locator('code').count()).toBe(0);
    const wanted = CODE_FACES.map((face) => {
      const [, weight, family] = /^(\d+) \S+ "(.+)"$/.exec(face)!;
      return { weight: weight!, family: family! };
    });
    // Each wanted face is declared (a renamed family would make the readying a silent no-op) and,
    // shortly after start, loaded.
    await expect
      .poll(
        () =>
          page.evaluate(
            (faces) =>
              faces.map(({ weight, family }) => {
                const declared = [...document.fonts].filter((face) => face.family.replace(/"/g, '') === family && face.weight === weight);
                return declared.length > 0 && declared.some((face) => face.status === 'loaded');
              }),
            wanted,
          ),
        { timeout: 5000 },
      )
      .toEqual(wanted.map(() => true));
  });
});
