// What the browser tests share: key scripts and the keys whose presses send
// their bytes, the native program's frames drawn through its colour
// registers, the system's Chromium and the site served to it.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {accessSync, constants, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, delimiter, dirname, join} from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import {startServer} from '../../web/serve.mjs';

export const here = dirname(fileURLToPath(import.meta.url));
export const FRAME_BYTES = 320 * 200 * 4;

let chromium;
try {
  ({chromium} = await import('playwright-core'));
} catch {
  throw new Error(`playwright-core is missing: run scripts/setup test --npm (npm ci in ${here})`);
}

// --- Key scripts: "FRAME CODE [CODE ...]" lines of set-1 bytes, by frame.
export function parseScript(text) {
  const frames = new Map();
  for (const line of text.split('\n')) {
    const words = line.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean).map(Number);
    if (!words.length) continue;
    const [frame, ...codes] = words;
    frames.set(frame, [...(frames.get(frame) ?? []), ...codes]);
  }
  return frames;
}

export const scriptFile = (name) => join(here, 'scripts', `${name}.keys`);
export const readScript = (name) => parseScript(readFileSync(scriptFile(name), 'utf8'));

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

// --- The native program's run of a key script on the data set in `data`:
// its console output and its frames as RGBA.
export function playNative(qvntool, {data, keys, dump, options = [], programArguments = []}) {
  const output = execFileSync(qvntool,
      ['play', '--headless', ...(keys ? ['--demo', keys] : []), '--dump', dump, ...options, '--', ...programArguments],
      {cwd: data, encoding: 'latin1'});
  const dac = readFileSync(join(dump, 'palette.dac'));
  const widen = (level) => (level << 2) | (level >> 4);
  const frames = readdirSync(dump).filter((f) => f.endsWith('.raw')).sort().map((file) => {
    const page = readFileSync(join(dump, file));
    const rgba = Buffer.alloc(FRAME_BYTES);
    for (let i = 0; i < page.length; ++i) {
      rgba[4 * i] = widen(dac[3 * page[i]]);
      rgba[4 * i + 1] = widen(dac[3 * page[i] + 1]);
      rgba[4 * i + 2] = widen(dac[3 * page[i] + 2]);
      rgba[4 * i + 3] = 255;
    }
    return rgba;
  });
  return {output, frames};
}

export function describeDifference(frame, actual, expected) {
  let count = 0;
  let first = -1;
  for (let i = 0; i < FRAME_BYTES; i += 4) {
    if (actual.compare(expected, i, i + 4, i, i + 4) !== 0) {
      ++count;
      if (first < 0) first = i / 4;
    }
  }
  const [x, y] = [first % 320, Math.floor(first / 320)];
  return `frame ${frame}: ${count} pixels differ, the first at (${x}, ${y}): ` +
      `browser ${[...actual.subarray(4 * first, 4 * first + 4)]}, ` +
      `native ${[...expected.subarray(4 * first, 4 * first + 4)]}`;
}

export function assertSameFrame(frame, actual, expected) {
  assert.ok(expected, `the browser presented frame ${frame}, the native program fewer`);
  if (!actual.equals(expected)) assert.fail(describeDifference(frame, actual, expected));
}

// --- The browser.
function findOnPath(names) {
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

// Headless Chromium as the browser tests and the page's measurements
// (scripts/page-pace.mjs) start it. Playwright adds --no-sandbox itself; the
// rest keep Chromium from reaching out to the network at start and from
// drawing with a graphics card.
const CHROMIUM_SWITCHES = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export function launchChromium() {
  return chromium.launch({executablePath: findOnPath(['chromium', 'chromium-browser']), args: CHROMIUM_SWITCHES});
}

// A picture of the page for a comparison with one kept in docs/: transitions
// taken at their end, and the whole page drawn anew at once, since Chromium
// draws again only what changed.
export async function settledScreenshot(page, options = {}) {
  await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const root = document.documentElement.style;
    // An outline of the root covers the whole page: drawn and taken away, it
    // has every pixel drawn again.
    root.outline = '1px solid transparent';
    await frame();
    await frame();
    root.outline = '';
    await frame();
    await frame();
  });
  return page.screenshot({...options, animations: 'disabled'});
}

// How two pictures of a page differ, decoded by the page's browser: their
// sizes, and how many pixels differ at all and by more than a shade of
// smoothing. On a loaded machine Chromium smooths a rounded corner or a
// glyph's edge a shade apart from one run to the next, so such shades are let
// pass; a changed word, layout or colour is far above them.
export async function pictureDifference(page, actual, expected) {
  return page.evaluate(async ([a, b, shade]) => {
    const decode = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = await Promise.all([decode(a), decode(b)]);
    const result = {size: [x.width, x.height], expectedSize: [y.width, y.height], differ: 0, far: 0};
    if (x.width !== y.width || x.height !== y.height) return result;
    for (let i = 0; i < x.data.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 4; ++c) most = Math.max(most, Math.abs(x.data[i + c] - y.data[i + c]));
      if (most > 0) ++result.differ;
      if (most > shade) ++result.far;
    }
    return result;
  }, [actual.toString('base64'), expected.toString('base64'), SHADE]);
}

// The largest difference of a channel that smoothing alone gives, and how
// many pixels may differ by more (fewer than one changed digit gives) or at
// all (a shade at the edges of shapes and text).
const SHADE = 48;
const FAR_PIXELS = 4;
const DIFFERING_SHARE = 0.01;

// Fails, naming `remedy`, unless `actual` is the picture `file` within the
// shades of smoothing; `actual` is then written to the temporary folder.
export async function assertLooksLike(page, actual, file, remedy) {
  const expected = readFileSync(file);
  if (actual.equals(expected)) return;
  const d = await pictureDifference(page, actual, expected);
  const pixels = d.size[0] * d.size[1];
  const sameSize = d.size[0] === d.expectedSize[0] && d.size[1] === d.expectedSize[1];
  if (sameSize && d.far <= FAR_PIXELS && d.differ <= pixels * DIFFERING_SHARE) return;
  const kept = join(tmpdir(), `${basename(file, '.png')}.actual.png`);
  writeFileSync(kept, actual);
  const how = sameSize ? `${d.differ} of ${pixels} pixels differ, ${d.far} by more than a shade` :
      `it is ${d.size.join(' x ')}, not ${d.expectedSize.join(' x ')}`;
  assert.fail(`${file} is not the page as it is (${how}; the page now: ${kept}): ${remedy}`);
}

// The site served on a free port of the loopback address and Chromium, for
// the tests of one file: `served.browser` and `served.site` (its address,
// ending in '/') once they run. `work` is removed after them.
export function serveSite(siteDir, work) {
  const served = {browser: null, server: null, site: ''};
  before(async () => {
    ({server: served.server, url: served.site} = await startServer(siteDir));
    served.browser = await launchChromium();
  });
  after(async () => {
    await served.browser?.close();
    served.server?.close();
    rmSync(work, {recursive: true, force: true});
  });
  return served;
}
