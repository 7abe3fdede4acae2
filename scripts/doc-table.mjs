// A table of figures that a script keeps in a document, between the lines
//   <!-- NAME: COMMAND -->   and   <!-- end of NAME -->
// (the command that makes it again), for scripts/site-sizes.mjs and
// scripts/page-pace.mjs.
import {readFileSync, writeFileSync} from 'node:fs';

function find(text, name, path) {
  const start = text.indexOf(`<!-- ${name}: `);
  const end = text.indexOf(`<!-- end of ${name} -->`);
  if (start < 0 || end < start) throw new Error(`${path} has no table "${name}" between its marks`);
  const from = text.indexOf('\n', start) + 1;
  return {from, to: end};
}

export function readTable(path, name) {
  const text = readFileSync(path, 'utf8');
  const {from, to} = find(text, name, path);
  return text.slice(from, to);
}

export function writeTable(path, name, table) {
  const text = readFileSync(path, 'utf8');
  const {from, to} = find(text, name, path);
  writeFileSync(path, text.slice(0, from) + table + text.slice(to));
}

export function markdownTable(header, rows) {
  const line = (cells) => `| ${cells.join(' | ')} |\n`;
  return line(header) + line(header.map((_, i) => (i ? '---:' : '---'))) + rows.map(line).join('');
}

// Options of the form --name VALUE, and the words that are not options.
export function parseOptions(argv, known) {
  const options = {};
  const words = [];
  for (let i = 0; i < argv.length; ++i) {
    if (!argv[i].startsWith('--')) {
      words.push(argv[i]);
      continue;
    }
    const name = argv[i].slice(2);
    if (!known.includes(name) || i + 1 >= argv.length) throw new Error(`unknown option or no value: ${argv[i]}`);
    options[name] = argv[++i];
  }
  return {options, words};
}
