// Links meant for a new browsing context leave the window for the system's default handler;
// nothing else does. The default handler here is a stand-in registered in the host's private
// XDG folders, which records the addresses it is given instead of starting a browser.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { clickElement, hostWindowId } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';
import { startAddress } from '../support/private-origin.ts';

let host: HostWindow;
let record: string;
let window: string;

beforeAll(async () => {
  host = await openHostWindow({
    prepare: ({ data, config }) => {
      record = join(data, 'opened.txt');
      const applications = join(data, 'applications');
      mkdirSync(applications, { recursive: true });
      const opener = join(data, 'record-address.sh');
      writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
      chmodSync(opener, 0o755);
      writeFileSync(
        join(applications, 'halvera-test-opener.desktop'),
        `[Desktop Entry]\nType=Application\nName=Address recorder\nExec=${opener} %u\n` +
          'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n',
      );
      const handler = 'halvera-test-opener.desktop';
      writeFileSync(
        join(config, 'mimeapps.list'),
        `[Default Applications]\n${['http', 'https', 'mailto', 'tel'].map((scheme) => `x-scheme-handler/${scheme}=${handler}`).join('\n')}\n`,
      );
    },
  });
  await loaded(host.session);
  window = hostWindowId(host.pid());
});

afterAll(async () => {
  await host?.close();
});

const opened = () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []);

test('a click on a link with target _blank and a web, mail or telephone address opens it with the system handler', async () => {
  await host.session.execute(`document.body.innerHTML =
    '<p><a id="web" target="_blank" href="https://example.org/reply?q=1"><span id="inner">reply</span></a></p>' +
    '<p><a id="mail" target="_blank" href="mailto:care@example.org">mail</a></p>' +
    '<p><a id="phone" target="_blank" href="tel:5550100">call</a></p>';`);
  // The click lands on the span inside the link; the interceptor walks up to the link.
  for (const id of ['inner', 'mail', 'phone']) await clickElement(host.session, window, `#${id}`);
  await expect.poll(opened, { timeout: 10_000 }).toEqual([
    'https://example.org/reply?q=1',
    'mailto:care@example.org',
    'tel:5550100',
  ]);
  expect(await host.session.currentUrl()).toBe(startAddress);
});

test('other links stay in the window, and the window stays at the private origin', async () => {
  const before = opened().length;
  await host.session.execute(`document.body.innerHTML =
    '<p><a id="same-window" href="https://example.org/same">same window</a></p>' +
    '<p><a id="file" target="_blank" href="file:///etc/hostname">file</a></p>' +
    '<p><a id="internal" target="_blank" href="/support/abc">internal</a></p>' +
    '<p><a id="handled" target="_blank" href="https://example.org/handled">handled by the page</a></p>';
    document.getElementById('handled').addEventListener('click', (event) => event.preventDefault());`);
  for (const id of ['same-window', 'file', 'internal', 'handled']) await clickElement(host.session, window, `#${id}`);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  expect(opened().length).toBe(before);
  expect(await host.session.currentUrl()).toBe(startAddress);
});
