// The browser build in headless Chromium against the native build: key
// scripts played with real key presses (and one with a stubbed gamepad),
// frame by frame, every presented frame read back from the page and compared
// byte for byte with the native program's frames drawn through its colour
// registers; the console text of the text phases; the exit code; a focus
// loss that releases held keys; F12's file, byte for byte qvntool render's.
//
//   node e2e.test.mjs --site DIR --qvntool PATH --data DIR
//
// The page runs with ?fps=step: it presents one frame after another only as
// far as qvn.runTo lets it, so keys go in after exactly the frame the script
// names, and nothing here waits on the clock.
import {before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {deflateRawSync, inflateSync} from 'node:zlib';

import {describeDifference, keyActions, playNative as playNativeScript, readScript, scriptFile, serveSite}
  from './support.mjs';

const {values: options} = parseArgs({
  options: {site: {type: 'string'}, qvntool: {type: 'string'}, data: {type: 'string'}},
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

async function openPage(query = '?fps=step', prepare = async () => {}) {
  const context = await served.browser.newContext({viewport: {width: 1024, height: 800}});
  await prepare(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(`${served.site}${query}`);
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
  const {context, page, problems} = await openPage('?fps=step', stubGamepad);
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
