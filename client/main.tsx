// The entry module: boot the doctor edition on the desktop host.
import { buildProfile } from './frame/edition.ts';
import { boot } from './app/boot.tsx';

boot(buildProfile);
