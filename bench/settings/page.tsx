// The benchmark's page: the settings suites' harness, built for production with the sheet in a
// chunk of its own, as the client's build splits it.
import { mountSettings } from '../../tests/browser/settings-harness.tsx';

mountSettings();
