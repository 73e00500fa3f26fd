// One real host window at a time: its own WebKitWebDriver on a free port, inside a private D-Bus
// session, the host binary started by the driver, and a private XDG home so that nothing touches
// the user's real data.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readlinkSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { builtProgram } from '../support/paths.ts';
import { newSession, startDriver, type Driver, type Session } from '../support/webdriver.ts';

export interface HostWindow {
  session: Session;
  driver: Driver;
  /** The private XDG data folder the host sees. */
  dataHome: string;
  /** The host's process id (the driver's child). */
  pid(): number;
  /** The host's own session bus, for activating its actions as its menu does. */
  busAddress(): string;
  close(): Promise<void>;
}

export interface HostOptions {
  /** A program under <build>/host other than halvera-one (a fault-injection variant). */
  program?: string;
  /** A certificate to put where the chat service keeps its own, before the host starts. */
  chatServiceCertificate?: string;
  /** Fills the private XDG folders before the host starts. */
  prepare?: (folders: { data: string; config: string }) => void;
}

export async function openHostWindow(options: HostOptions = {}): Promise<HostWindow> {
  const binary = builtProgram(`host/${options.program ?? 'halvera-one'}`);
  const home = mkdtempSync(join(tmpdir(), 'halvera-host-'));
  const dataHome = join(home, 'data');
  for (const folder of ['data', 'config', 'cache', 'runtime']) mkdirSync(join(home, folder), { mode: 0o700 });
  if (options.chatServiceCertificate) {
    const folder = join(dataHome, 'halvera-one', 'chat-service');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'cert.pem'), options.chatServiceCertificate);
  }
  options.prepare?.({ data: dataHome, config: join(home, 'config') });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    // No accessibility bus to start under a virtual display (GTK 4 and WebKit read these).
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
  };
  const removeHome = () => rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  // The private bus ends with the driver, so no daemon outlives the test.
  const driver = await startDriver({ env, launcher: ['dbus-run-session', '--'] });
  let session: Session;
  try {
    // The driver passes on exactly the arguments it is given; --automation is what makes the host
    // let the driver's session take over its web view.
    session = await newSession(driver, { binary, args: ['--automation'] });
  } catch (failure) {
    await driver.stop();
    removeHome();
    throw failure;
  }
  // The one process of the driver's group that runs the host binary.
  const program = realpathSync(binary);
  const pid = () => {
    const group = execFileSync('pgrep', ['-g', String(driver.process.pid)], { encoding: 'utf8' });
    for (const candidate of group.split('\n').filter(Boolean)) {
      try {
        if (readlinkSync(`/proc/${candidate}/exe`) === program) return Number(candidate);
      } catch {
        // ended meanwhile
      }
    }
    throw new Error(`no ${binary} process under the driver`);
  };
  return {
    session,
    driver,
    dataHome,
    pid,
    busAddress: () => {
      const environ = readFileSync(`/proc/${pid()}/environ`, 'utf8').split('\0');
      const entry = environ.find((line) => line.startsWith('DBUS_SESSION_BUS_ADDRESS='));
      if (!entry) throw new Error('the host has no session bus');
      return entry.slice('DBUS_SESSION_BUS_ADDRESS='.length);
    },
    close: async () => {
      await session.close();
      await driver.stop();
      removeHome();
    },
  };
}

/** Waits until the window's document has loaded completely. */
export async function loaded(session: Session): Promise<void> {
  await session.waitFor<boolean>('return document.readyState === "complete"');
}
