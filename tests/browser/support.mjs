// What the browser tests share: key scripts read back into the keys the
// driver presses for them, and the browser found on PATH.
import {accessSync, constants, readFileSync} from 'node:fs';
import {delimiter, dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// --- Key scripts: "FRAME CODE [CODE ...]" lines of set-1 bytes.
export function readScript(name) {
  const frames = new Map();
  const text = readFileSync(join(here, 'scripts', `${name}.keys`), 'utf8');
  for (const line of text.split('\n')) {
    const words = line.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean).map(Number);
    if (!words.length) continue;
    const [frame, ...codes] = words;
    frames.set(frame, [...(frames.get(frame) ?? []), ...codes]);
  }
  return frames;
}

// The bytes a key sends, back to the key that the driver presses for them.
const KEY_OF_MAKE = {
  '1': 'Escape', '23': 'KeyI', '57': 'Space',
  '224 72': 'ArrowUp', '224 80': 'ArrowDown', '224 75': 'ArrowLeft', '224 77': 'ArrowRight',
};
export function keyActions(codes) {
  const actions = [];
  for (let i = 0; i < codes.length; ++i) {
    const prefix = codes[i] === 224 ? '224 ' : '';
    if (prefix) ++i;
    const code = codes[i];
    const key = KEY_OF_MAKE[prefix + (code & 0x7f)];
    if (!key) throw new Error(`no key sends ${prefix}${code}`);
    actions.push({key, down: (code & 0x80) === 0});
  }
  return actions;
}

export function findOnPath(names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error(`none of ${names.join(', ')} is on PATH: run scripts/setup`);
}
