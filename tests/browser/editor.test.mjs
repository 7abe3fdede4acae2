// The level editor in headless Chromium against the native tools: a level
// drawn by mouse and checked as it is drawn with qvntool check's words,
// saved as qvntool map compile makes it, played in place frame for frame as
// qvntool play --headless plays the saved level, and shared by links that
// qvntool unshare reads back byte for byte and the player replays frame for
// frame; links made by qvntool share open in both pages, and a bad or cut
// link says what is wrong without breaking either.
//
//   node editor.test.mjs --site DIR --qvntool PATH --data DIR --docs DIR [--update-picture]
//
// docs/editor.png is the editor as the first test shows it midway, compared
// byte for byte; --update-picture writes it anew. Play-tests and replays run
// with ?fps=step, as in e2e.test.mjs, so nothing waits on the clock.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, existsSync, mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {deflateSync} from 'node:zlib';

import {assertLooksLike, assertSameFrame, keyActions, parseScript, playNative, readScript, scriptFile, serveSite,
  settledScreenshot}
  from './support.mjs';

const {values: options} = parseArgs({
  options: {site: {type: 'string'}, qvntool: {type: 'string'}, data: {type: 'string'}, docs: {type: 'string'},
    'update-picture': {type: 'boolean'}},
});
for (const name of ['site', 'qvntool', 'data', 'docs']) {
  if (!options[name]) throw new Error(`--${name} is required`);
  options[name] = resolve(options[name]);
}
const PICTURE = join(options.docs, 'editor.png');
const MAX_PAYLOAD = 11792 + 256 * 1024;

const work = mkdtempSync(join(tmpdir(), 'qvn-editor-'));
const served = serveSite(options.site, work);

// --- The native side.
function tool(args, cwd = work) {
  return spawnSync(options.qvntool, args, {cwd, encoding: 'latin1'});
}

// A copy of the default data set with `map` as its level.
function dataSetWith(name, map) {
  const dir = join(work, name);
  cpSync(options.data, dir, {recursive: true});
  writeFileSync(join(dir, 'qvntut8.map'), map);
  return dir;
}

const unshare = (link, name) => {
  const run = tool(['unshare', link, '-o', name]);
  assert.equal(run.status, 0, run.stderr);
  return {map: readFileSync(join(work, name, 'qvntut8.map')),
    keys: existsSync(join(work, name, 'run.keys')) ? readFileSync(join(work, name, 'run.keys'), 'latin1') : null};
};

// --- The pages.
async function newContext() {
  return served.browser.newContext({viewport: {width: 1200, height: 800}, acceptDownloads: true});
}

async function openPage(context, address, ready) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(`${served.site}${address}`);
  await page.waitForFunction(ready);
  return {page, problems};
}
const openEditor = (context, address = 'editor.html?fps=step') =>
  openPage(context, address, () => window.qvnEditor?.ready);
const openPlayer = (context, address) => openPage(context, address, () => {
  try {
    return qvn.waitingForKey;
  } catch {
    return false;  // the program has not started yet
  }
});

// After an edit: the checks run and the grid is drawn on the next animation frame.
const settle = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const levelOf = (page) => page.evaluate(() => qvnEditor.level());
const findingsOf = (page) => page.evaluate(() => qvnEditor.findings());
const statusOf = (page) => page.evaluate(() => qvnEditor.state().status);

async function pointAt(page, [x, y]) {
  return page.evaluate(([cx, cy]) => qvnEditor.cellPoint(cx, cy), [x, y]);
}

async function drag(page, from, to) {
  const [a, b] = [await pointAt(page, from), await pointAt(page, to)];
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, {steps: 12});
  await page.mouse.up();
  await settle(page);
}

async function clickCell(page, cell) {
  const p = await pointAt(page, cell);
  await page.mouse.click(p.x, p.y);
  await settle(page);
}

async function save(page, button) {
  const download = page.waitForEvent('download');
  await page.click(button);
  const file = await download;
  const path = join(work, `${Date.now()}-${file.suggestedFilename()}`);
  await file.saveAs(path);
  return {name: file.suggestedFilename(), path, bytes: readFileSync(path)};
}

async function linkFrom(page, button) {
  const before = await page.evaluate(() => qvnEditor.link());
  await page.click(button);
  await page.waitForFunction((old) => qvnEditor.link() && qvnEditor.link() !== old, before);
  return page.evaluate(() => qvnEditor.link());
}

// `api` is the page's object for tests: qvn in the player, qvnEditor in the editor.
async function press(page, actions, api) {
  const before = await page.evaluate((name) => window[name].inputEvents, api);
  for (const {key, down} of actions) {
    if (down) await page.keyboard.down(key);
    else await page.keyboard.up(key);
  }
  await page.waitForFunction(([name, n]) => window[name].inputEvents >= n, [api, before + actions.length]);
}

// Steps a play frame by frame from frame 1, each frame against `native`'s,
// pressing the script's keys after their frames; returns the last state.
async function stepThrough(page, api, keys, native) {
  const frame = (f) => page.evaluate(([name, n]) => window[name].runTo(n), [api, f]);
  const read = async () => Buffer.from(await page.evaluate((name) => window[name].frame(), api), 'base64');
  let state = await frame(1);
  let n = 1;
  for (; state.paused; ++n) {
    assert.equal(state.presented, n);
    assertSameFrame(n, await read(), native.frames[n - 1]);
    if (keys.has(n)) await press(page, keyActions(keys.get(n)), api);
    state = await frame(n + 1);
  }
  assert.equal(n - 1, native.frames.length, 'frames presented');
  return state;
}

const openBorder = (findings) => findings.find((line) => line.includes('the border is open'));

// What the first test saves, for the others: the level file and its text.
let room = null;

test('a closed room with a door drawn by mouse: checked as qvntool check, saved as qvntool, undone and redone exactly', async () => {
  const context = await newContext();
  const {page, problems} = await openEditor(context);
  const snapshots = [await levelOf(page)];
  assert.equal(Buffer.from(snapshots[0], 'base64').compare(readFileSync(join(options.data, 'qvntut8.map'))), 0,
      'the data set\'s level to start with');

  await page.click('#new');
  await settle(page);
  snapshots.push(await levelOf(page));
  assert.deepEqual(await findingsOf(page), ['qvntut8.map: cell (1, 1): error: the border is open at 396 cells ' +
      '(empty or doors), the first here; the player can walk off the grid']);

  // The border, a side at a time with the line tool: open until the last side closes it.
  await page.keyboard.press('KeyL');
  await page.keyboard.press('Digit1');
  for (const [from, to, open] of [[[1, 1], [100, 1], 296], [[100, 1], [100, 100], 197],
    [[100, 100], [1, 100], 98], [[1, 100], [1, 1], 0]]) {
    await drag(page, from, to);
    snapshots.push(await levelOf(page));
    const line = openBorder(await findingsOf(page));
    if (open) assert.match(line ?? '', new RegExp(`^qvntut8.map: cell \\(\\d+, \\d+\\): error: the border is open at ${open} cells`));
    else assert.equal(line, undefined);
  }
  assert.deepEqual(await findingsOf(page), []);

  // A wall across of code 2 cuts the far side off, in the same words as
  // qvntool check on the level as saved.
  await page.keyboard.press('Digit2');
  await drag(page, [12, 1], [12, 100]);
  snapshots.push(await levelOf(page));
  const cut = await save(page, '#save-map');
  assert.equal(cut.name, 'mylevel.map');
  const checked = tool(['check'], dataSetWith('cut', cut.bytes));
  assert.equal(checked.status, 0, checked.stderr);
  const findings = await findingsOf(page);
  assert.deepEqual(findings, ['qvntut8.map: cell (13, 2): warning: 8526 empty cells cannot be reached from the ' +
      'start, even through doors; the first here']);
  const summary = await page.textContent('#summary');
  assert.equal(checked.stdout, [...findings, `.: ${summary}`, ''].join('\n'));

  // A click on the finding shows its cell, when the view is elsewhere.
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Equal');
  const box = await page.locator('#grid').boundingBox();
  const inView = async () => {
    const p = await pointAt(page, [13, 2]);
    return p.x > box.x && p.y > box.y && p.x < box.x + box.width && p.y < box.y + box.height;
  };
  assert.equal(await inView(), false, 'zoomed in on the middle of the grid');
  await page.click('#findings button');
  await settle(page);
  assert.ok(await inView(), 'cell (13, 2) is shown');
  assert.ok(await page.locator('#findings button.selected').isVisible());
  await page.click('#zoom-fit');
  const picture = await settledScreenshot(page);
  if (options['update-picture']) writeFileSync(PICTURE, picture);
  else await assertLooksLike(page, picture, PICTURE, 'make it again with --update-picture (docs/editor.md)');

  // The door that joins the two sides.
  await page.keyboard.press('KeyD');
  await clickCell(page, [12, 6]);
  snapshots.push(await levelOf(page));
  assert.deepEqual(await findingsOf(page), []);

  // The saved level file is what qvntool map compile makes of the saved
  // text, and qvntool check accepts it.
  const map = await save(page, '#save-map');
  const text = await save(page, '#save-text');
  assert.equal(text.name, 'mylevel.txt');
  const compiled = tool(['map', 'compile', text.path, '-o', join(work, 'compiled.map')]);
  assert.equal(compiled.status, 0, compiled.stderr);
  assert.ok(readFileSync(join(work, 'compiled.map')).equals(map.bytes), 'the .map is the compiled text');
  const accepted = tool(['check'], dataSetWith('room', map.bytes));
  assert.equal(accepted.status, 0);
  assert.equal(accepted.stdout, '.: 0 errors, 0 warnings\n');
  room = {map: map.bytes, text: text.bytes, data: join(work, 'room')};

  // A texture name that names no file of the data set, and one that no level text takes.
  await page.fill('#name-2', 'nosuch.vga');
  await page.press('#name-2', 'Enter');
  await settle(page);
  assert.deepEqual(await findingsOf(page), ['nosuch.vga: error: texture 2 is missing; the program stops with error 2']);
  snapshots.push(await levelOf(page));
  await page.fill('#name-3', 'caf\u00e9.vga');
  await page.press('#name-3', 'Enter');
  assert.equal(await page.locator('#name-3 + .fault').textContent(),
      'texture 3:1:4: byte 0xC3 in a texture name; write it as \\xHH');
  assert.equal(await levelOf(page), snapshots.at(-1), 'a refused name changes nothing');

  // Undo and redo go back and forth through the exact grids and names.
  for (let i = snapshots.length - 2; i >= 0; --i) {
    await page.click('#undo');
    await settle(page);
    assert.equal(await levelOf(page), snapshots[i], `undone to step ${i}`);
  }
  assert.ok(await page.isDisabled('#undo'));
  for (let i = 1; i < snapshots.length; ++i) {
    await page.keyboard.press('Control+KeyY');
    await settle(page);
    assert.equal(await levelOf(page), snapshots[i], `redone to step ${i}`);
  }
  await page.keyboard.press('Control+KeyZ');
  await settle(page);

  // The edits outlive a reload; New starts another level, also after one.
  await page.reload();
  await page.waitForFunction(() => window.qvnEditor?.ready);
  assert.equal(await levelOf(page), snapshots.at(-2));
  await page.click('#new');
  await page.reload();
  await page.waitForFunction(() => window.qvnEditor?.ready);
  assert.equal(await levelOf(page), snapshots[1]);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a play-test plays the saved level frame for frame as qvntool play; its run and the level shared by links', async () => {
  assert.ok(room, 'the first test saved the room');
  const context = await newContext();
  const {page, problems} = await openEditor(context);
  await page.setInputFiles('#picker', {name: 'room.txt', mimeType: 'text/plain', buffer: room.text});
  await settle(page);
  assert.equal(await levelOf(page), room.map.toString('base64'), 'the opened text is the saved level');
  assert.equal(await statusOf(page), 'Opened room.txt.');

  const native = playNative(options.qvntool, {data: room.data, keys: scriptFile('room'), dump: join(work, 'room-frames')});
  const view = await page.evaluate(() => qvnEditor.view());
  await page.keyboard.press('KeyP');
  const ended = await stepThrough(page, 'qvnEditor', readScript('room'), native);
  assert.equal(ended.exitCode, 0);
  assert.equal(ended.playing, false, 'Esc has brought the editor back');
  assert.ok(await page.isHidden('#play-view'));
  assert.deepEqual(await page.evaluate(() => qvnEditor.view()), view, 'where it was');
  assert.equal(await levelOf(page), room.map.toString('base64'));

  // The run goes along a link: qvntool unshare gives the level and the key
  // script back, and the player replays it to the same frames.
  const runLink = await linkFrom(page, '#share-run');
  assert.match(runLink, /\/index\.html#AX[A-Za-z0-9_-]+$/);
  const shared = unshare(runLink, 'shared-run');
  assert.ok(shared.map.equals(room.map), 'the link\'s level is the saved .map');
  assert.deepEqual(parseScript(shared.keys), readScript('room'), 'the link\'s run is the keys played');
  const player = await openPlayer(context, `index.html?fps=step#${runLink.split('#')[1]}`);
  assert.match((await player.page.evaluate(() => qvn.state())).status, /^Playing the level and run of the link/);
  await player.page.keyboard.press('Enter');
  const replay = await stepThrough(player.page, 'qvn', new Map(), native);
  assert.ok(replay.waitingForKey && replay.mode === 3, 'the statistics wait for a key');
  await player.page.keyboard.press('Enter');
  await player.page.waitForFunction(() => qvn.exitCode === 0);
  assert.deepEqual(player.problems, []);

  // The level alone.
  const levelLink = await linkFrom(page, '#copy-link');
  const level = unshare(levelLink, 'shared-level');
  assert.ok(level.map.equals(room.map));
  assert.equal(level.keys, null);

  // A test start of its own, facing right: its frames are qvntool play --start's.
  await page.keyboard.press('KeyS');
  await clickCell(page, [20, 20]);
  await clickCell(page, [20, 20]);
  const fromTestStart = playNative(options.qvntool, {data: room.data, dump: join(work, 'start-frames'),
    options: ['--start', `${20 * 64 - 32},${20 * 64 - 32},0`]});
  await page.keyboard.press('KeyP');
  const started = await stepThrough(page, 'qvnEditor', new Map([[1, [1]]]), fromTestStart);
  assert.equal(started.exitCode, 0);
  assert.match(await statusOf(page), /only a run from the level's start can be shared/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('links made by qvntool share open in the editor and play in the player', async () => {
  assert.ok(room, 'the first test saved the room');
  writeFileSync(join(work, 'room.map'), room.map);
  const made = tool(['share', join(work, 'room.map'), '--keys', scriptFile('room')]);
  assert.equal(made.status, 0, made.stderr);
  const fragment = made.stdout.trim();

  const context = await newContext();
  const editor = await openEditor(context, `editor.html?fps=step#${fragment}`);
  assert.equal(await levelOf(editor.page), room.map.toString('base64'));
  assert.ok(await editor.page.isVisible('#replay'), 'the link\'s run can be replayed');
  assert.equal(new URL(editor.page.url()).hash, '', 'a reload edits what has been made of the link since');

  // Another link pasted into the address of the open editor: its level, without a run.
  const other = tool(['share', join(options.data, 'qvntut8.map')]);
  await editor.page.evaluate((f) => { location.hash = f; }, other.stdout.trim());
  await editor.page.waitForFunction((map) => qvnEditor.level() === map, readFileSync(join(options.data, 'qvntut8.map')).toString('base64'));
  assert.ok(await editor.page.isHidden('#replay'));

  const native = playNative(options.qvntool, {data: room.data, keys: scriptFile('room'), dump: join(work, 'tool-frames')});
  const player = await openPlayer(context, `index.html?fps=step#${fragment}`);
  assert.equal(await player.page.getAttribute('#editor', 'href'), `editor.html#${fragment}`, 'the editor opens the same link');
  await player.page.keyboard.press('Enter');
  const replay = await stepThrough(player.page, 'qvn', new Map(), native);
  assert.ok(replay.waitingForKey);
  assert.deepEqual(editor.problems, []);
  assert.deepEqual(player.problems, []);
  await context.close();
});

test('a bad or cut link says what is wrong in both pages, which go on working', async () => {
  const map = readFileSync(join(options.data, 'qvntut8.map'));
  const fragment = (bytes, version = 1) => Buffer.concat([Buffer.from([version]), bytes]).toString('base64url');
  const good = fragment(deflateSync(map));
  const cases = [
    [good.slice(0, 120), 'the link is damaged or cut short: its compressed data does not unpack'],
    [`${good.slice(0, 2)}!${good.slice(3)}`, 'the link\'s fragment has \'!\' at character 3, which base64url does not use'],
    [fragment(deflateSync(map), 2), 'the link is of version 2; only version 1 is known here'],
    [fragment(deflateSync(Buffer.alloc(MAX_PAYLOAD * 40))), `the link unpacks to more than ${MAX_PAYLOAD} bytes`],
    [fragment(deflateSync(map.subarray(0, 100))), 'the link\'s level is cut short: 100 bytes of 11792'],
  ];
  const context = await newContext();
  for (const [bad, message] of cases) {
    const player = await openPlayer(context, `index.html?fps=step#${bad}`);
    assert.equal((await player.page.evaluate(() => qvn.state())).status, `This link cannot be played: ${message}.`);
    assert.deepEqual(player.problems, []);
    await player.page.close();
    const editor = await openEditor(context, `editor.html#${bad}`);
    assert.equal(await statusOf(editor.page), `This link cannot be opened: ${message}.`);
    assert.deepEqual(await findingsOf(editor.page), [], 'the level kept before is edited');
    assert.deepEqual(editor.problems, []);
    await editor.page.close();
  }
  // And the tool says the same of them, but for what only zlib can tell.
  const run = tool(['unshare', cases[2][0], '-o', 'bad']);
  assert.equal(run.stderr, `qvntool: ${cases[2][1]}\n`);
  await context.close();
});
