// Writes the site's service worker, SITE/sw.js: web/sw.js after the list of
// every other file in SITE and a version made from their names and contents,
// so that any change to the site makes a new version and every file of the
// site is in it, also those of pages added later.
//   node web/offline-list.mjs SITE
// sw.js is written only when it changes; the tests import writeServiceWorker.
import {createHash} from 'node:crypto';
import {readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {join, relative, sep} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const WORKER = 'sw.js';
const TEMPLATE = fileURLToPath(new URL('sw.js', import.meta.url));

function filesIn(dir) {
  return readdirSync(dir, {withFileTypes: true}).flatMap((entry) =>
    entry.isDirectory() ? filesIn(join(dir, entry.name)) : entry.isFile() ? [join(dir, entry.name)] : []);
}

// The site's files as addresses relative to it, in a stable order, and the version.
export function siteFiles(site) {
  const hash = createHash('sha256');
  const files = [];
  for (const path of filesIn(site).sort()) {
    const name = relative(site, path).split(sep).join('/');
    if (name === WORKER) continue;
    files.push(name.split('/').map(encodeURIComponent).join('/'));
    hash.update(`${name}\0${createHash('sha256').update(readFileSync(path)).digest('hex')}\n`);
  }
  hash.update(readFileSync(TEMPLATE));
  return {files, version: hash.digest('hex').slice(0, 16)};
}

// Returns the version written (or already there).
export function writeServiceWorker(site) {
  const {files, version} = siteFiles(site);
  const text = `'use strict';
// Written by web/offline-list.mjs from the files of this build of the site.
const VERSION = '${version}';
// './' is the site's address itself, which serves index.html.
const FILES = ${JSON.stringify(['./', ...files], null, 2)};

${readFileSync(TEMPLATE, 'utf8')}`;
  const path = join(site, WORKER);
  let old = null;
  try {
    old = readFileSync(path, 'utf8');
  } catch {}
  if (old !== text) writeFileSync(path, text);
  return version;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [site] = process.argv.slice(2);
  if (!site) {
    console.error('usage: node web/offline-list.mjs SITE');
    process.exit(2);
  }
  writeServiceWorker(site);
}
