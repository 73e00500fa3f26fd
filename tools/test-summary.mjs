// Adds up the JUnit reports of every suite into the one closing line of `./halvera test`.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const files = process.argv.slice(2).filter((f) => f.endsWith('.xml'));
let passed = 0;
let failed = 0;
let skipped = 0;
for (const file of files) {
  let xml;
  try {
    xml = readFileSync(file, 'utf8');
  } catch {
    continue;
  }
  let p = 0, f = 0, s = 0;
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = m[2] ?? '';
    const head = m[0].slice(0, m[0].indexOf('>'));
    if (/<(failure|error)\b/.test(body)) f++;
    else if (/<skipped\b/.test(body) || /status="(notrun|disabled|skipped)"/.test(head)) s++;
    else p++;
  }
  console.log(`  ${basename(file)}: ${p} passed, ${f} failed, ${s} skipped`);
  passed += p; failed += f; skipped += s;
}
console.log(`Summary: ${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed > 0 || passed === 0 ? 1 : 0);
