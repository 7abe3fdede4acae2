// The sizes of the browser page's files as the build makes them: every file
// of the site, plain and gzipped (level 9, each file on its own, as a server
// would send it), as a Markdown table; docs/browser.md keeps it.
//   node scripts/site-sizes.mjs [--site build-web/site]                 prints it
//   node scripts/site-sizes.mjs [--site DIR] --write docs/browser.md    puts it there
//   node scripts/site-sizes.mjs [--site DIR] --check docs/browser.md    fails if it differs
import {readFileSync, readdirSync} from 'node:fs';
import {join, relative, sep} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {markdownTable, parseOptions, readTable, writeTable} from './doc-table.mjs';

const TABLE = 'site sizes';
const root = fileURLToPath(new URL('..', import.meta.url));

function filesIn(dir) {
  return readdirSync(dir, {withFileTypes: true}).flatMap((entry) =>
    entry.isDirectory() ? filesIn(join(dir, entry.name)) : entry.isFile() ? [join(dir, entry.name)] : []);
}

const number = (n) => n.toLocaleString('en-US');

export function sizeTable(site) {
  const rows = filesIn(site).map((path) => {
    const bytes = readFileSync(path);
    return {name: relative(site, path).split(sep).join('/'), plain: bytes.length,
      gzipped: gzipSync(bytes, {level: 9}).length};
  });
  // The largest first; names break ties, so that the order never changes by itself.
  rows.sort((a, b) => b.plain - a.plain || (a.name < b.name ? -1 : 1));
  const all = rows.reduce((sum, r) => ({plain: sum.plain + r.plain, gzipped: sum.gzipped + r.gzipped}),
      {plain: 0, gzipped: 0});
  return markdownTable(['File', 'Bytes', 'gzipped'], [
    ...rows.map((r) => [`\`${r.name}\``, number(r.plain), number(r.gzipped)]),
    ['all', number(all.plain), number(all.gzipped)],
  ]);
}

try {
  const {options} = parseOptions(process.argv.slice(2), ['site', 'write', 'check']);
  const site = options.site ?? join(root, 'build-web', 'site');
  const table = sizeTable(site);
  if (options.write) {
    writeTable(options.write, TABLE, table);
  } else if (options.check) {
    const kept = readTable(options.check, TABLE);
    if (kept !== table) {
      console.error(`${options.check}: the table of the site's sizes is not the build's. It has\n${kept}\n` +
          `and the build makes\n${table}\nWrite it anew: node scripts/site-sizes.mjs --site ${site} --write ${options.check}`);
      process.exit(1);
    }
  } else {
    process.stdout.write(table);
  }
} catch (error) {
  console.error(`site-sizes: ${error.message}`);
  process.exit(2);
}
