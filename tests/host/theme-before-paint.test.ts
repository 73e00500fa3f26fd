// The stored theme is applied by the entry document's inline script, before anything paints and
// before the client's modules run, because the served policy lists that script's hash. A build
// whose inline script differs from its hash (the fault-injection variant of the host) has it
// refused by the web view, and the first paint then ignores the stored theme.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

interface EntryDocumentCheck {
  /** Whether the served policy lists the SHA-256 of the inline script as served. */
  policyListsScript: boolean;
  /** data-theme of the served entry document with its module scripts left out, so that only
   *  the inline script can have set it; the document runs under the served policy. */
  themeFromInlineScript: string | null;
}

// The served entry document, its module scripts and preloads stripped, is loaded into a srcdoc
// frame, which runs under the policy of the page that made it: the one the host served.
const checkEntryDocument = `
  const response = await fetch('/');
  const html = await response.text();
  const policy = response.headers.get('content-security-policy') ?? '';
  const inline = /<script>([\\s\\S]*?)<\\/script>/.exec(html)[1];
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(inline));
  const hash = "'sha256-" + btoa(String.fromCharCode(...new Uint8Array(digest))) + "'";
  const withoutModules = html
    .replace(/<script[^>]*type="module"[^>]*>[\\s\\S]*?<\\/script>/g, '')
    .replace(/<link[^>]*rel="modulepreload"[^>]*>/g, '');
  const frame = document.createElement('iframe');
  await new Promise((resolve) => { frame.onload = resolve; frame.srcdoc = withoutModules; document.body.append(frame); });
  const theme = frame.contentDocument.documentElement.getAttribute('data-theme');
  frame.remove();
  return { policyListsScript: policy.split(/[\\s;]+/).includes(hash), themeFromInlineScript: theme };`;

describe.each([
  { program: 'halvera-one', build: 'the real build', expected: { policyListsScript: true, themeFromInlineScript: 'dark' } },
  {
    program: 'halvera-one-inline-script-differs-from-its-hash',
    build: 'a build whose inline script differs from its hash (fault injection)',
    expected: { policyListsScript: false, themeFromInlineScript: null },
  },
])('in $build', ({ program, expected }) => {
  let host: HostWindow;

  beforeAll(async () => {
    host = await openHostWindow({ program });
    await loaded(host.session);
    await host.session.execute('localStorage.setItem("pocketparley:theme", "dark")');
    await host.session.refresh();
    await loaded(host.session);
  });

  afterAll(async () => {
    await host?.close();
  });

  test('the stored dark theme is applied before first paint only when the policy lists the inline script', async () => {
    expect(await host.session.executeAsync<EntryDocumentCheck>(checkEntryDocument)).toEqual(expected);
  });

  if (expected.themeFromInlineScript) {
    test('after a reload the window itself carries the stored theme', async () => {
      expect(await host.session.execute('return document.documentElement.getAttribute("data-theme")')).toBe('dark');
    });
  }
});
