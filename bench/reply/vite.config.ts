import { nodeBenchConfig } from '../support/node-bench-config.ts';

export default nodeBenchConfig('reply');
