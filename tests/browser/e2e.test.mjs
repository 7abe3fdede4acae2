// The browser build in headless Chromium against the native build: key
// scripts played with real key presses (and one with a stubbed gamepad),
// frame by frame, every presented frame read back from the page and compared
// byte for byte with the native program's frames drawn through its colour
// registers; the console text of the text phases; the exit code; a focus
// loss that releases held keys; F12's file, byte for byte qvntool render's;
// the overlay over the picture; the options kept in the address; a phone's
// screen; play offline from the service worker's cache, and a new build that
// replaces it.
//
//   node e2e.test.mjs --site DIR --qvntool PATH --data DIR [--screenshots DIR]
//
// The page runs with ?fps=step: it presents one frame after another only as
// far as qvn.runTo lets it, so keys go in after exactly the frame the script
// names, and nothing here waits on the clock.
import {before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {deflateRawSync, inflateSync} from 'node:zlib';

import {writeServiceWorker} from '../../web/offline-list.mjs';
import {startServer} from '../../web/serve.mjs';
import {describeDifference, keyActions, playNative as playNativeScript, readScript, scriptFile, serveSite}
  from './support.mjs';

const {values: options} = parseArgs({
  options: {site: {type: 'string'}, qvntool: {type: 'string'}, data: {type: 'string'},
    screenshots: {type: 'string'}},
});
for (const name of ['site', 'qvntool', 'data']) {
  if (!options[name]) throw new Error(`--${name} is required`);
  options[name] = resolve(options[name]);
}

const INTRODUCTION_LINES = 23;
const RATE_LINE = /^\d+\.\d\d Frames per second\.$/m;

// --- The native program's run of a script: its console output, its frames
// and the pose each frame was drawn from.
const work = mkdtempSync(join(tmpdir(), 'qvn-browser-'));
function playNative(name, script, programArguments = [], data = options.data) {
  const trace = join(work, `${name}.trace`);
  const run = playNativeScript(options.qvntool,
      {data, keys: scriptFile(script), dump: join(work, name), options: ['--trace', trace], programArguments});
  // The pose each frame was drawn from: the start, then what each pass left.
  const poses = ['416,352,976', ...readFileSync(trace, 'latin1').trim().split('\n')
      .map((line) => line.split(' ').slice(1, 4).join(','))];
  return {...run, poses};
}

// --- The browser.
const served = serveSite(options.site, work);

// A fresh context at the page's address: `contextOptions` for Playwright's
// newContext, `prepare` to set the context up before the page opens, `at`
// another site's address.
async function openPage(query = '?fps=step', {contextOptions = {}, prepare = async () => {}, at = served.site} = {}) {
  const context = await served.browser.newContext({viewport: {width: 1024, height: 800}, ...contextOptions});
  await prepare(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(`${at}${query}`);
  await page.waitForFunction(() => window.qvn && qvn.waitingForKey);
  return {context, page, problems};
}

async function press(page, actions) {
  const before = await page.evaluate(() => qvn.inputEvents);
  for (const {key, down} of actions) {
    if (down) await page.keyboard.down(key);
    else await page.keyboard.up(key);
  }
  await page.waitForFunction((n) => qvn.inputEvents >= n, before + actions.length);
}

// --- A gamepad, as navigator.getGamepads shows it to the page: one pad of
// the standard mapping whose controls the test moves.
async function stubGamepad(context) {
  await context.addInitScript(() => {
    const pad = {index: 0, id: 'stub', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    window.stubPad = pad;
    Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => [pad, null, null, null]});
  });
}

// Which control of the stub stands for each key of the scripts: the stick
// walks and turns left, the d-pad turns right and backs off.
const PAD_OF_KEY = {
  ArrowUp: {axis: 1, value: -1}, ArrowLeft: {axis: 0, value: -1},
  ArrowRight: {button: 15}, ArrowDown: {button: 13},
  Space: {button: 0}, KeyI: {button: 3}, Escape: {button: 9},
};
async function pressPad(page, actions) {
  for (const {key, down} of actions) {
    const control = PAD_OF_KEY[key];
    const before = await page.evaluate(() => qvn.inputEvents);
    const changed = await page.evaluate(({control, down}) => {
      if (control.axis !== undefined) {
        const value = down ? control.value : 0;
        if (stubPad.axes[control.axis] === value) return false;
        stubPad.axes[control.axis] = value;
      } else {
        const button = stubPad.buttons[control.button];
        if (button.pressed === down) return false;  // a gamepad does not repeat a held control
        Object.assign(button, {pressed: down, touched: down, value: down ? 1 : 0});
      }
      return true;
    }, {control, down});
    // Each change is one event, which the page polls for on its own.
    if (changed) await page.waitForFunction((n) => qvn.inputEvents > n, before);
  }
}

async function readFrame(page) {
  return Buffer.from(await page.evaluate(() => qvn.frame()), 'base64');
}

// Starts the program past its introduction, plays `keys` frame by frame and
// checks each frame against `native`; `during(frame)` may act after the
// frame's keys. Returns the console of the run.
async function play(page, keys, native, during = async () => {}, input = press) {
  const introduction = await page.evaluate(() => qvn.screenText());
  await page.keyboard.press('Enter');
  let state = await page.evaluate(() => qvn.runTo(1));
  for (let frame = 1; state.paused; ++frame) {
    assert.equal(state.presented, frame);
    assert.ok(frame <= native.frames.length, `the browser presented frame ${frame}, the native program ${native.frames.length}`);
    const actual = await readFrame(page);
    if (!actual.equals(native.frames[frame - 1]))
      assert.fail(describeDifference(frame, actual, native.frames[frame - 1]));
    if (keys.has(frame)) await input(page, keyActions(keys.get(frame)));
    await during(frame);
    state = await page.evaluate((f) => qvn.runTo(f), frame + 1);
  }
  assert.equal(state.presented, native.frames.length, 'frames presented');
  assert.ok(state.waitingForKey && state.mode === 3, 'the statistics wait for a key');
  const statistics = await page.evaluate(() => qvn.screenText());
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => qvn.exitCode !== null);
  return {
    introduction, statistics,
    transcript: await page.evaluate(() => qvn.transcript),
    exitCode: await page.evaluate(() => qvn.exitCode),
  };
}

const natives = {};
before(() => {
  for (const name of ['walk', 'doors', 'ice', 'focus', 'pad', 'short']) natives[name] = playNative(name, name);
  natives.nofloor = playNative('nofloor', 'walk', ['-nofloor']);
});

for (const name of ['walk', 'doors', 'ice']) {
  test(`${name}: every frame as the native program's, the same console, exit code 0`, async () => {
    const {context, page, problems} = await openPage();
    const native = natives[name];
    const run = await play(page, readScript(name), native);

    const lines = native.output.split('\n');
    assert.equal(run.introduction, lines.slice(0, INTRODUCTION_LINES).join('\n') + '\n',
        'the introduction, alone on the text screen');
    // Everything written is the native program's output but for the rate.
    assert.equal(run.transcript.replace(RATE_LINE, 'RATE'), native.output.replace(RATE_LINE, 'RATE'));
    // The mode switch cleared the screen: the statistics stand alone.
    const statistics = run.statistics.split('\n');
    assert.deepEqual(statistics.slice(0, 4), [
      'All done... ', 'CU in my next tutorial - Brannoveth^QVN', '',
      `${native.frames.length} frames rendered...`]);
    assert.match(statistics[4], RATE_LINE);
    assert.equal(statistics.length, 6);
    assert.equal(run.exitCode, 0);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// An 8-bit indexed PNG, as the program writes its screenshots, to RGBA.
function decodePng(png) {
  assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'PNG signature');
  let width = 0, height = 0, palette = null;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      assert.deepEqual([body[8], body[9]], [8, 3], '8-bit indexed');
    } else if (type === 'PLTE') palette = body;
    else if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const indices = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? indices[y * width + x - 1] : 0;
      const b = y > 0 ? indices[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      const p = a + b - c;
      const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      indices[y * width + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < indices.length; ++i) {
    palette.copy(rgba, 4 * i, 3 * indices[i], 3 * indices[i] + 3);
    rgba[4 * i + 3] = 255;
  }
  return {width, height, rgba};
}

test('-nofloor from the address: the flat floor and ceiling, frame for frame; F12 saves the frame', async () => {
  const {context, page, problems} = await openPage('?fps=step&nofloor');
  let download;
  const run = await play(page, readScript('walk'), natives.nofloor, async (frame) => {
    if (frame !== 40) return;
    // The program saves the frame as it goes on, before it draws the next.
    download = page.waitForEvent('download');
    await page.keyboard.press('F12');
  });
  const saved = await download;
  assert.equal(saved.suggestedFilename(), 'qvntut8-000040.png');
  const bytes = readFileSync(await saved.path());
  const png = decodePng(bytes);
  assert.deepEqual([png.width, png.height], [320, 200]);
  assert.ok(png.rgba.equals(natives.nofloor.frames[39]), 'the PNG is frame 40 through the palette');
  // The very file that the native tools, and F12 in the window, write of that frame.
  const rendered = join(work, 'frame40.png');
  execFileSync(options.qvntool, ['render', '--at', natives.nofloor.poses[39], '--nofloor', '--data', options.data,
    '-o', rendered]);
  assert.ok(bytes.equals(readFileSync(rendered)), 'the PNG is not the one qvntool render writes');
  assert.equal(run.exitCode, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a gamepad plays as the keys do: every frame as the native replay of the same keys', async () => {
  const {context, page, problems} = await openPage('?fps=step', {prepare: stubGamepad});
  const run = await play(page, readScript('pad'), natives.pad, async () => {}, pressPad);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

// focus.keys holds Up and Right from frame 3 and releases them at frame 20,
// where the browser instead loses the focus to another tab with both keys down.
test('a focus loss releases the held keys', async () => {
  const {context, page, problems} = await openPage();
  const keys = readScript('focus');
  keys.delete(20);
  const other = await context.newPage();
  // Playwright keeps every page focused unless told otherwise.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
  await page.bringToFront();
  await page.waitForFunction(() => document.hasFocus());

  const run = await play(page, keys, natives.focus, async (frame) => {
    if (frame !== 20) return;
    const before = await page.evaluate(() => qvn.inputEvents);
    await other.bringToFront();
    await page.waitForFunction((n) => qvn.inputEvents > n && !document.hasFocus(), before);
    // The keys come up elsewhere: the page hears no release.
    await page.bringToFront();
    await page.waitForFunction(() => document.hasFocus());
  });
  assert.equal(run.exitCode, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('?fps=35 shows no more than 35 frames a second', async () => {
  const {context, page, problems} = await openPage('?fps=35');
  const pressedAt = await page.evaluate(() => performance.now());
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => qvn.presented >= 71);
  // Frame n is due (n - 1) / 35 s after the first, which comes after the key.
  const {presented, lastShownAt} = await page.evaluate(() => qvn.state());
  assert.ok(lastShownAt - pressedAt >= (presented - 1) * 1000 / 35,
      `${presented} frames ${lastShownAt - pressedAt} ms after the key`);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => qvn.waitingForKey && qvn.mode === 3);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => qvn.exitCode === 0);
  assert.deepEqual(problems, []);
  await context.close();
});

// --- A zip archive as an archiver writes it.
const CRC_TABLE = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function zipArchive(entries) {
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const {name, data = Buffer.alloc(0), deflate = false} of entries) {
    const packed = deflate ? deflateRawSync(data) : data;
    const fileName = Buffer.from(name);
    const header = (signature, size) => {
      const b = Buffer.alloc(size);
      b.writeUInt32LE(signature, 0);
      return b;
    };
    const local = header(0x04034b50, 30);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(deflate ? 8 : 0, 8);
    local.writeUInt32LE(crc32(data), 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    const central = header(0x02014b50, 46);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(deflate ? 8 : 0, 10);
    central.writeUInt32LE(crc32(data), 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(fileName.length, 28);
    central.writeUInt32LE(offset, 42);
    parts.push(local, fileName, packed);
    directory.push(central, fileName);
    offset += local.length + fileName.length + packed.length;
  }
  const size = directory.reduce((n, b) => n + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(size, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, ...directory, end]);
}

test('a zip of data files is played over the default data set', async () => {
  // Another palette, stored under a name of other letter case, and another
  // background, deflated, both in a folder of the archive.
  const palette = readFileSync(join(options.data, 'qvntut8.pal'));
  const turned = Buffer.from(palette.map((_, i) => palette[i - (i % 3) + ((i % 3) + 1) % 3]));
  const background = readFileSync(join(options.data, 'bkg.vga'));
  const inverted = Buffer.from(background.map((b, i) => (i < 4 ? b : b ^ 0x11)));
  const data = join(work, 'user-data');
  cpSync(options.data, data, {recursive: true});
  writeFileSync(join(data, 'qvntut8.pal'), turned);
  writeFileSync(join(data, 'bkg.vga'), inverted);
  const native = playNative('user-data', 'short', [], data);

  const {context, page, problems} = await openPage();
  await page.setInputFiles('#picker', {
    name: 'mine.zip', mimeType: 'application/zip',
    buffer: zipArchive([
      {name: 'mine/'},
      {name: 'mine/QVNTUT8.PAL', data: turned},
      {name: 'mine/bkg.vga', data: inverted, deflate: true},
    ]),
  });
  await page.waitForFunction(() => qvn.runs === 2 && qvn.waitingForKey);
  assert.match((await page.evaluate(() => qvn.state())).status, /QVNTUT8\.PAL, bkg\.vga/);
  const run = await play(page, readScript('short'), native);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a settings file among the data files binds keys: W walks as Up does', async () => {
  const {context, page, problems} = await openPage();
  await page.setInputFiles('#picker', {name: 'qvntut8.conf', mimeType: 'text/plain',
    buffer: Buffer.from('# WASD\nkey.up = KeyW\nfps = 35  # the page keeps its own pace\n')});
  await page.waitForFunction(() => qvn.runs === 2 && qvn.waitingForKey);
  const withW = (page, actions) => press(page, actions.map((a) => (a.key === 'ArrowUp' ? {...a, key: 'KeyW'} : a)));
  const run = await play(page, readScript('short'), natives.short, async () => {}, withW);
  assert.equal(run.exitCode, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a data file that ends early stops the program as natively, with its error number', async () => {
  // The icy floor's picture cut short: the stop comes in the graphics phase,
  // after the program has been suspended in its first key wait.
  const data = join(work, 'short-data');
  cpSync(options.data, data, {recursive: true});
  const short = readFileSync(join(options.data, 'QVNTEX7.VGA')).subarray(0, 1000);
  writeFileSync(join(data, 'QVNTEX7.VGA'), short);
  let native;
  try {
    execFileSync(options.qvntool, ['play', '--headless'], {cwd: data, encoding: 'latin1', stdio: 'pipe'});
    assert.fail('the native program played a cut texture');
  } catch (error) {
    native = error;
  }
  assert.equal(native.status, 100);

  const {context, page, problems} = await openPage();
  await page.setInputFiles('#picker', {name: 'qvntex7.vga', mimeType: 'application/octet-stream', buffer: short});
  await page.waitForFunction(() => qvn.runs === 2 && qvn.waitingForKey);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => qvn.exitCode !== null);
  const state = await page.evaluate(() => qvn.state());
  assert.equal(state.exitCode, 100);
  assert.equal(state.mode, 3, 'back in text mode');
  assert.equal(await page.evaluate(() => qvn.error), native.stderr);
  assert.ok((await page.evaluate(() => qvn.screenText())).includes(native.stderr.trim()));
  assert.deepEqual(problems, []);
  await context.close();
});

// --- The overlay. Tab shows the map of this frame's rays, F3 the status
// line, both over the picture on a canvas of their own: the frames compared
// stay the native program's, which never heard of either key.
test('Tab and F3 lay the overlay over the picture and leave every compared frame as it was', async () => {
  const {context, page, problems} = await openPage();
  const shown = {};
  const run = await play(page, readScript('walk'), natives.walk, async (frame) => {
    if (frame === 10) await press(page, [{key: 'Tab', down: true}, {key: 'Tab', down: false}]);
    if (frame === 12) await press(page, [{key: 'F3', down: true}, {key: 'F3', down: false}]);
    if (frame === 30 || frame === 40) shown[frame] = await page.evaluate(() => qvn.overlay());
    if (frame === 60) {
      await press(page, [{key: 'Tab', down: true}, {key: 'Tab', down: false},
        {key: 'F3', down: true}, {key: 'F3', down: false}]);
    }
    if (frame === 62) shown[frame] = await page.evaluate(() => qvn.overlay());
  });
  // The map in the top right corner, the line along the bottom, both drawn whole.
  const [map, line] = shown[30];
  assert.equal(shown[30].length, 2);
  assert.ok(map.y < line.y && map.x > 0 && line.x === 0, JSON.stringify(shown[30]));
  for (const part of shown[30]) assert.equal(part.opaque, part.width * part.height);
  // Drawn anew for each frame: the player walked on, and the frame count went up.
  assert.notEqual(shown[40][0].sum, map.sum);
  assert.notEqual(shown[40][1].sum, line.sum);
  assert.deepEqual(shown[62], [], 'toggled off, nothing is left over the picture');
  assert.equal(run.exitCode, 0);
  assert.deepEqual(problems, []);
  await context.close();
});

// --- The options on the page, each kept in the address.
test('the flat floor, the pace and full screen are the page\'s controls, and the address keeps them', async () => {
  const {context, page, problems} = await openPage();
  // The flat floor starts the program again with -nofloor, frame for frame as natively.
  await page.click('#nofloor');
  await page.waitForFunction(() => qvn.runs === 2 && qvn.waitingForKey);
  assert.match(page.url(), /[?&]nofloor(&|$)/);
  assert.equal((await play(page, readScript('walk'), natives.nofloor)).exitCode, 0);
  await page.reload();
  await page.waitForFunction(() => window.qvn && qvn.waitingForKey);
  assert.ok(await page.isChecked('#nofloor'), 'a reload keeps the flat floor');
  await page.keyboard.press('Enter');
  await page.evaluate(() => qvn.runTo(1));
  assert.ok((await readFrame(page)).equals(natives.nofloor.frames[0]));
  await context.close();

  // The pace changes during play, and the address follows.
  const paced = await openPage('?nofloor');
  await paced.page.keyboard.press('Enter');
  await paced.page.waitForFunction(() => qvn.presented > 2);
  for (const [choice, rate] of [['35', 35], ['display', -2], ['max', 0], ['70', 70]]) {
    await paced.page.selectOption('#fps', choice);
    assert.equal((await paced.page.evaluate(() => qvn.state())).frameRate, rate);
    const query = new URL(paced.page.url()).searchParams;
    assert.equal(query.get('fps'), choice === '70' ? null : choice, 'the default needs no word');
    assert.ok(query.has('nofloor'), 'the other options stay');
  }
  await paced.page.selectOption('#fps', 'display');
  await paced.page.reload();
  await paced.page.waitForFunction(() => window.qvn && qvn.waitingForKey);
  assert.equal(await paced.page.inputValue('#fps'), 'display');
  assert.equal((await paced.page.evaluate(() => qvn.state())).frameRate, -2);

  // Full screen, on and off by the button; the address follows once the browser has told.
  const inAddress = () => new URLSearchParams(location.search).has('fullscreen');
  await paced.page.click('#fullscreen');
  await paced.page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  await paced.page.waitForFunction(inAddress);
  await paced.page.click('#fullscreen');
  await paced.page.waitForFunction(() => !document.fullscreenElement);
  await paced.page.waitForFunction(`!(${inAddress})()`);
  // From the address, at the first key, which browsers require.
  await paced.page.goto(`${served.site}?fps=step&fullscreen`);
  await paced.page.waitForFunction(() => window.qvn && qvn.waitingForKey && !document.fullscreenElement);
  await paced.page.keyboard.press('Enter');
  await paced.page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  assert.deepEqual([...problems, ...paced.problems], []);
  await paced.context.close();
});

// --- A phone: 390 x 844 CSS pixels, upright and on its side.
function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

for (const [name, viewport] of [['upright', {width: 390, height: 844}], ['on its side', {width: 844, height: 390}]]) {
  test(`a phone ${name}: text of 12 CSS px or more, the picture as large as fits, touch keys that work`, async () => {
    const {context, page, problems} = await openPage('?fps=step',
        {contextOptions: {viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true}});
    const screenshot = async (phase) => {
      if (!options.screenshots) return;
      mkdirSync(options.screenshots, {recursive: true});
      await page.screenshot({path: join(options.screenshots, `phone-${viewport.width}x${viewport.height}-${phase}.png`)});
    };
    // Every piece of text the page shows, its size, and whether it lies in view.
    const texts = () => page.evaluate(() => [...document.querySelectorAll('body *')].filter((e) =>
      [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()) &&
      e.getClientRects().length && getComputedStyle(e).visibility === 'visible').map((e) => ({
      text: e.textContent.trim().slice(0, 30), size: parseFloat(getComputedStyle(e).fontSize),
    })));
    const smallest = (list) => list.reduce((a, b) => (a.size <= b.size ? a : b));

    // The introduction as the program writes it, readable, its last line in view.
    assert.ok(await page.evaluate(() => document.body.classList.contains('touch')), 'a touch screen shows its keys');
    assert.match(await page.evaluate(() => qvn.screenText()), /Have fun ! \n.*Press a key\.\.\.\n?$/);
    let small = smallest(await texts());
    assert.ok(small.size >= 12, `"${small.text}" is ${small.size} px`);
    const consoleBox = await page.evaluate(() => {
      const c = document.getElementById('console');
      return {scrolledToEnd: c.scrollTop + c.clientHeight >= c.scrollHeight - 1,
        box: c.getBoundingClientRect().toJSON()};
    });
    assert.ok(consoleBox.scrolledToEnd && consoleBox.box.y >= 0 && consoleBox.box.bottom <= viewport.height);
    await screenshot('introduction');

    // A tap on the screen answers "Press a key...".
    await page.tap('#screen');
    await page.waitForFunction(() => qvn.mode === 0x13 || qvn.waitingForKey === false);
    await page.evaluate(() => qvn.runTo(3));
    const places = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      return {picture: box(document.getElementById('frame')), stage: box(document.getElementById('stage')),
        keys: [...document.querySelectorAll('#touch button')].map((b) => ({code: b.dataset.code, ...box(b)}))};
    });
    const {picture, stage, keys} = places;
    // 4:3, as large as the stage allows: its whole width upright, its whole height on the side.
    assert.ok(Math.abs(picture.width * 3 - picture.height * 4) <= 4, JSON.stringify(picture));
    if (viewport.width < viewport.height) assert.equal(Math.round(picture.width), viewport.width);
    else assert.equal(Math.round(picture.height), Math.round(stage.height));
    // Keys a thumb can hit: large enough, in view, clear of each other and of the picture.
    assert.equal(keys.length, 7);
    for (const key of keys) {
      assert.ok(key.width >= 44 && key.height >= 44, `${key.code}: ${key.width} x ${key.height}`);
      assert.ok(key.x >= 0 && key.y >= 0 && key.right <= viewport.width && key.bottom <= viewport.height, key.code);
      assert.ok(!overlaps(key, picture), `${key.code} covers the picture`);
      for (const other of keys) if (other !== key) assert.ok(!overlaps(key, other), `${key.code} and ${other.code}`);
    }
    small = smallest(await texts());
    assert.ok(small.size >= 12, `in play, "${small.text}" is ${small.size} px`);

    // A tap on a key is its press and release.
    const before = await page.evaluate(() => qvn.inputEvents);
    const up = keys.find((k) => k.code === 'ArrowUp');
    await page.touchscreen.tap(up.x + up.width / 2, up.y + up.height / 2);
    await page.waitForFunction((n) => qvn.inputEvents >= n + 2, before);
    await page.evaluate(() => qvn.runTo(5));
    await screenshot('play');
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// --- Installable and offline.
async function serviceWorkerReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller);
}

test('after one visit the page installs and plays offline, every file from the cache of its build, the lesson and the editor too', async () => {
  const {context, page, problems} = await openPage();
  await serviceWorkerReady(page);
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest parses');
  assert.equal(JSON.parse(manifest.data).name, 'qvntut8');
  // Nothing keeps it from being installed but the test's private profile.
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
  const version = readFileSync(join(options.site, 'sw.js'), 'utf8').match(/const VERSION = '(\w+)'/)[1];
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return {names, files: (await cache.keys()).map((r) => new URL(r.url).pathname)};
  });
  assert.equal(cached.names.length, 1);
  assert.ok(cached.names[0].endsWith(` ${version}`), cached.names[0]);
  const siteFiles = readdirSync(options.site).filter((f) => f !== 'sw.js');
  assert.deepEqual(cached.files.sort(), ['/', ...siteFiles.map((f) => `/${f}`)].sort(), 'the whole site');

  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.qvn && qvn.waitingForKey);
  assert.equal(await page.evaluate(() => fetch('not-in-the-site').then(() => 'fetched', () => 'offline')),
      'offline');
  const run = await play(page, readScript('walk'), natives.walk);
  assert.equal(run.exitCode, 0);
  // The site's other pages come from the same cache, with their modules.
  const ready = {
    'learn.html': (p) => p.waitForFunction(() => window.lesson).then(() => p.evaluate(() => lesson.ready)),
    'editor.html': (p) => p.waitForFunction(() => window.qvnEditor?.ready),
  };
  for (const name of Object.keys(ready)) {
    const other = await context.newPage();
    other.on('pageerror', (error) => problems.push(`${name}: ${error}`));
    await other.goto(`${served.site}${name}`);
    await ready[name](other);
    assert.ok(await other.evaluate(() => !!navigator.serviceWorker.controller), `${name} is served by the worker`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('a new build of the site replaces the cached one whole, in every open page at once', async () => {
  const copy = join(work, 'site-copy');
  cpSync(options.site, copy, {recursive: true});
  const next = await startServer(copy);
  try {
    const {context, page, problems} = await openPage('?fps=step', {at: next.url});
    await serviceWorkerReady(page);
    const second = await context.newPage();
    await second.goto(next.url);
    await second.waitForFunction(() => window.qvn && qvn.waitingForKey && navigator.serviceWorker.controller);
    const [old] = await page.evaluate(() => caches.keys());

    // The next build: one file changed, the list written anew with it.
    appendFileSync(join(copy, 'page.js'), '\nwindow.nextBuild = true;\n');
    const version = writeServiceWorker(copy);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForSelector('#update:not([hidden])');
    // Until asked, the pages go on with the old build, from its cache.
    assert.equal(await page.evaluate(() => window.nextBuild ?? false), false);
    assert.deepEqual(await page.evaluate(() => caches.keys().then((k) => k.length)), 2);
    const reloaded = Promise.all([page, second].map((p) => p.waitForEvent('load')));
    await page.click('#update');
    await reloaded;
    for (const p of [page, second]) {
      await p.waitForFunction(() => window.qvn && qvn.waitingForKey);
      assert.equal(await p.evaluate(() => window.nextBuild), true, 'the new page.js runs');
    }
    // One cache, the new build's, and in it every file as the new build has it.
    const names = await page.evaluate(() => caches.keys());
    assert.equal(names.length, 1);
    assert.notEqual(names[0], old);
    assert.ok(names[0].endsWith(` ${version}`));
    for (const file of readdirSync(copy).filter((f) => f !== 'sw.js')) {
      const digest = await page.evaluate(async ([name, file]) => {
        const response = await (await caches.open(name)).match(file);
        if (!response) return null;
        const hash = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
        return [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, '0')).join('');
      }, [names[0], file]);
      assert.equal(digest, createHash('sha256').update(readFileSync(join(copy, file))).digest('hex'),
          `${file} as the new build has it`);
    }
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    next.server.close();
  }
});
