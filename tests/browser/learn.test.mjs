// The lesson page (learn.html) in headless Chromium against the native build:
// at a set of poses and at frames of a key script stepped with real key
// presses, the page's records equal qvntool explain --json column by column
// and its frame the native frame byte for byte; columns and floor pixels
// picked with the mouse show those records' numbers; the frame steps back
// and forward; the tour goes forward and back; a phone taps a column; the
// page walks no faster than 70 frames a second.
//
//   node learn.test.mjs --site DIR --qvntool PATH --data DIR [--screenshot FILE]
//
// --screenshot writes the picture of the page that docs/explain.md shows;
// without it the test checks that picture is still what the page shows.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';

import {assertLooksLike, here, keyActions, playNative, readScript, scriptFile, serveSite, settledScreenshot}
  from './support.mjs';

const {values: options} = parseArgs({
  options: {site: {type: 'string'}, qvntool: {type: 'string'}, data: {type: 'string'}, screenshot: {type: 'string'}},
});
for (const name of ['site', 'qvntool', 'data']) {
  if (!options[name]) throw new Error(`--${name} is required`);
  options[name] = resolve(options[name]);
}
const SCREENSHOT = join(here, '..', '..', 'docs', 'learn-page.png');

const work = mkdtempSync(join(tmpdir(), 'qvn-lesson-'));
const qvntool = (args) => execFileSync(options.qvntool, args, {cwd: options.data, encoding: 'latin1', maxBuffer: 1 << 26});
const nativeExplain = (args) => JSON.parse(qvntool(['explain', ...args, '--json']));
// The native program's frames of a script, through its colour registers.
const nativeFrames = (script) =>
  playNative(options.qvntool, {data: options.data, keys: scriptFile(script), dump: join(work, script)}).frames;

const served = serveSite(options.site, work);

async function openLesson(query = '?paused', contextOptions = {viewport: {width: 1100, height: 1000}}) {
  const context = await served.browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(`${served.site}learn.html${query}`);
  await page.evaluate(() => lesson.ready);
  return {context, page, problems};
}

// --- What the page holds and shows.
const pageExplain = async (page) => JSON.parse(await page.evaluate(() => lesson.explain()));
const pageBytes = async (page) => Buffer.from(await page.evaluate(() => lesson.page()), 'base64');
const canvasBytes = async (page) => Buffer.from(await page.evaluate(() => lesson.canvas()), 'base64');

// The same frame: every column, the door table, the runs, the floor rows.
function assertSameExplanation(actual, expected, where) {
  assert.equal(actual.columns.length, expected.columns.length, `${where}: columns`);
  for (let c = 0; c < expected.columns.length; ++c)
    assert.deepStrictEqual(actual.columns[c], expected.columns[c], `${where}: column ${c}`);
  for (const key of Object.keys(expected))
    if (key !== 'columns' && key !== 'frame') assert.deepStrictEqual(actual[key], expected[key], `${where}: ${key}`);
}

// The centre of a screen pixel of the frame, in the page's coordinates.
async function pixelPoint(page, sx, sy) {
  const box = await page.locator('#screen').boundingBox();
  return {x: box.x + (sx + 0.5) * box.width / 320, y: box.y + (sy + 0.5) * box.height / 200};
}

// Every number the panel shows for `source`, as {path, value, text}.
function panelNumbers(page, source) {
  return page.$$eval(`#panel [data-src="${source}"]`, (spans) =>
    spans.map((s) => ({path: s.dataset.n, value: s.dataset.v, text: s.textContent})));
}
const get = (object, path) => path.split('.').reduce((o, k) => o?.[k], object);
function assertPanelShows(numbers, record, where, least = 10) {
  assert.ok(numbers.length >= least, `${where}: the panel shows numbers`);
  for (const {path, value, text} of numbers) {
    const expected = get(record, path);
    assert.notEqual(expected, undefined, `${where}: ${path} is a record of the JSON`);
    assert.equal(value, JSON.stringify(expected), `${where}: ${path}`);
    assert.equal(text, Number.isInteger(expected) ? String(expected) : expected.toFixed(2), `${where}: ${path} as shown`);
  }
}

async function pickColumn(page, column, sy = 100) {
  await page.mouse.move(...Object.values(await pixelPoint(page, 7 + column, sy)));
  await page.waitForFunction((c) => document.querySelector('#panel h2')?.textContent.endsWith(`column ${c}`), column);
}

// Picks columns by mouse and holds the panel to the native record of the frame.
async function checkPicks(page, native, columns, where) {
  for (const c of columns) {
    await pickColumn(page, c);
    const numbers = await panelNumbers(page, 'column');
    assertPanelShows(numbers, native.columns[c], `${where}, column ${c}`);
    const paths = numbers.map((n) => n.path);
    for (const must of ['rayAngle', 'height.value', 'height.corrected', 'height.table'])
      assert.ok(paths.includes(must), `${where}, column ${c}: shows ${must}`);
    if (native.columns[c].tracers.x.called) assert.ok(paths.includes('tracers.x.lines.0.rounded'));
    if (!native.columns[c].height.exact)
      for (const must of ['height.from.column', 'height.to.column', 'height.step', 'height.acc'])
        assert.ok(paths.includes(must), `${where}, column ${c}: an interpolated column shows ${must}`);
    assertPanelShows(await panelNumbers(page, 'frame'), native, `${where}, column ${c}, pose`, 3);
  }
}

// A floor pixel below column c's slice, explained from the native record by
// the floor caster's arithmetic, and its colour the page's own byte.
async function checkFloorPixel(page, native, c, where) {
  const column = native.columns[c];
  const wallBottom = column.texture.firstRow + column.texture.rows - 1;
  const sy = Math.max(wallBottom + 1, column.floor.firstRow) + 4;
  if (sy > 190) return false;
  const sx = 7 + c;
  await page.mouse.move(...Object.values(await pixelPoint(page, sx, sy)));
  await page.waitForFunction(([x, y]) =>
    document.querySelector('#panel [data-n="screen.1"]')?.textContent === String(y) &&
    document.querySelector('#panel [data-n="screen.0"]')?.textContent === String(x), [sx, sy]);
  const rowDistance = native.floorRowDistances[sy - 100];
  const distance = Number((BigInt(rowDistance) * BigInt(column.floor.invCos) & 0xffffffffn) >> 10n);
  const world = (start, factor) => start + Math.floor(distance * factor / 2 ** 20);
  const [wx, wy] = [world(native.pose.x, column.floor.cos), world(native.pose.y, column.floor.sin)];
  const mod64 = (v) => ((v % 64) + 64) % 64;
  const expected = {
    screen: [sx, sy], column: c, ceiling: false, row: sy, rayAngle: column.rayAngle, rowDistance,
    invCos: column.floor.invCos, distance, sin: column.floor.sin, cos: column.floor.cos, world: [wx, wy],
    texel: {slot: native.floorSlot, row: 2 * mod64(wy), column: 2 * mod64(wx), colour: (await pageBytes(page))[sy * 320 + sx]},
  };
  assertPanelShows(await panelNumbers(page, 'pixel'), expected, `${where}, floor pixel (${sx}, ${sy})`);
  return true;
}

async function standAt(page, [x, y, angle, ice]) {
  await page.fill('#poseX', String(x));
  await page.fill('#poseY', String(y));
  await page.fill('#poseAngle', String(angle));
  await page.setChecked('#poseIce', ice);
  await page.click('#go');
  await page.waitForFunction(([px, py, pa]) => {
    const s = JSON.parse(lesson.explain()).pose;
    return s.x === px && s.y === py && s.angle === pa;
  }, [x, y, angle]);
}

const POSES = [
  [416, 352, 976, false], [600, 700, 1200, false], [5280, 6048, 1139, false], [5856, 6304, 756, true],
  [1000, 3000, 50, false], [416, 352, 108, false],
];

test('poses: the records and the frame of qvntool explain --json and render, and the numbers picked by mouse', async () => {
  const {context, page, problems} = await openLesson();
  let floorPixels = 0;
  for (const pose of POSES) {
    const where = `pose ${pose.join(',')}`;
    await standAt(page, pose);
    const at = ['--at', pose.slice(0, 3).join(','), ...(pose[3] ? ['--ice'] : [])];
    const native = nativeExplain(at);
    assertSameExplanation(await pageExplain(page), native, where);
    const raw = join(work, 'pose.raw');
    qvntool(['render', ...at, '-o', raw]);
    assert.ok((await pageBytes(page)).equals(readFileSync(raw)), `${where}: the frame`);
    const interpolated = native.columns.findIndex((col) => !col.height.exact);
    await checkPicks(page, native, [0, 60, 108, 217, ...(interpolated >= 0 ? [interpolated] : [])], where);
    for (const c of [30, 108, 190]) if (await checkFloorPixel(page, native, c, where)) ++floorPixels;
  }
  assert.ok(floorPixels > 5, 'floor pixels were picked');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a key script stepped with real keys: every frame the native one, records as explain --trace, back and forward', async () => {
  const script = readScript('doors');
  const frames = nativeFrames('doors');
  const explained = new Set([1, 36, 50, 90, 150, 230]);
  const {context, page, problems} = await openLesson();
  const press = async (frame) => {
    for (const {key, down} of keyActions(script.get(frame) ?? [])) {
      if (key === 'Escape') continue;  // the lesson never ends; the script's last frame is not stepped to
      if (down) await page.keyboard.down(key);
      else await page.keyboard.up(key);
    }
  };
  const last = frames.length - 1;
  let sawDoor = false;
  for (let frame = 1; frame <= last; ++frame) {
    assert.equal(await page.evaluate(() => lesson.frame), frame);
    const canvas = await canvasBytes(page);
    assert.ok(canvas.equals(frames[frame - 1]), `frame ${frame} as the native program's`);
    if (explained.has(frame)) {
      const native = nativeExplain(['--trace', scriptFile('doors'), '--frame', String(frame)]);
      const actual = await pageExplain(page);
      assertSameExplanation(actual, native, `frame ${frame}`);
      assert.equal(actual.frame, native.frame);
      const door = native.columns.findIndex((col) => ['x', 'y'].some((t) => col.tracers[t].lines?.some((l) => l.door)));
      if (door >= 0) sawDoor = true;
      await checkPicks(page, native, door >= 0 ? [door, 108] : [108], `frame ${frame}`);
    }
    if (frame === 1) await press(0);
    await press(frame);
    await page.click('#forward');
  }
  assert.ok(sawDoor, 'a door was explained');
  // Back ten frames with the button, then forward with the full stop key.
  for (let k = 1; k <= 10; ++k) await page.click('#back');
  assert.equal(await page.evaluate(() => lesson.frame), last + 1 - 10);
  assert.ok((await canvasBytes(page)).equals(frames[last - 10]), 'ten frames back');
  assert.equal(await page.textContent('#frameNumber'), `Frame ${last + 1 - 10}`);
  for (let k = 1; k <= 3; ++k) await page.keyboard.press('Period');
  assert.equal(await page.evaluate(() => lesson.frame), last + 1 - 7);
  assert.ok((await canvasBytes(page)).equals(frames[last - 7]), 'three frames forward again');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the tour follows one column forward and back', async () => {
  const {context, page, problems} = await openLesson();
  await page.click('#tourNext');
  assert.equal(await page.textContent('#tourStep'), 'Step 1 of 7');
  assert.match(await page.textContent('#panel h2'), /column 108$/);
  const titles = [await page.textContent('#tourTitle')];
  for (let k = 2; k <= 4; ++k) {
    await page.click('#tourNext');
    assert.equal(await page.textContent('#tourStep'), `Step ${k} of 7`);
    titles.push(await page.textContent('#tourTitle'));
  }
  assert.equal(new Set(titles).size, 4, 'each step has its own title');
  await page.click('#tourBack');
  assert.equal(await page.textContent('#tourStep'), 'Step 3 of 7');
  assert.equal(await page.textContent('#tourTitle'), titles[2]);
  assert.equal(await page.getAttribute('#panel section.lit', 'data-part'), 'x');
  for (let k = 4; k <= 7; ++k) await page.click('#tourNext');
  assert.equal(await page.textContent('#tourStep'), 'Step 7 of 7');
  assert.ok(await page.isDisabled('#tourNext'));
  // The tour's numbers are the column's: its slice's height.
  const native = nativeExplain(['--at', '416,352,976']);
  assert.ok((await page.textContent('#tourText')).includes(`${native.columns[108].height.value} pixels tall`));
  assert.deepEqual(problems, []);
  await context.close();
});

test('on a phone a tap picks a column and the views stack in one column', async () => {
  const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
  const {context, page, problems} = await openLesson('?paused', phone);
  assert.ok(await page.evaluate(() => document.body.classList.contains('touch')), 'the on-screen keys show');
  const screenBox = await page.locator('#screen').boundingBox();
  const mapBox = await page.locator('#map').boundingBox();
  assert.ok(mapBox.y >= screenBox.y + screenBox.height, 'the view from above is under the frame');
  assert.ok(screenBox.width <= 390 && mapBox.width <= 390);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), 'nothing runs off the side');
  const native = nativeExplain(['--at', '416,352,976']);
  for (const c of [20, 150]) {
    const point = await pixelPoint(page, 7 + c, 100);
    await page.touchscreen.tap(point.x, point.y);
    await page.waitForFunction((col) => document.querySelector('#panel h2')?.textContent.endsWith(`column ${col}`), c);
    assertPanelShows(await panelNumbers(page, 'column'), native.columns[c], `tapped column ${c}`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('walking with a held key goes at the normal pace, never faster than 70 frames a second', async () => {
  // Counted from the moment play starts: the page's schedule then never runs
  // ahead of 70 a second, however far a loaded machine holds it back.
  const {context, page, problems} = await openLesson('?paused');
  const start = await page.evaluate(() => {
    const at = performance.now();
    document.getElementById('play').click();
    return {frame: lesson.frame, at, y: JSON.parse(lesson.explain()).pose.y};
  });
  await page.keyboard.down('ArrowUp');
  await page.waitForFunction((f) => lesson.frame >= f + 40, start.frame);
  await page.keyboard.up('ArrowUp');
  const end = await page.evaluate(() => ({frame: lesson.frame, at: performance.now(), y: JSON.parse(lesson.explain()).pose.y}));
  // One frame's time more: the first animation frame may be stamped a little
  // before the click that started play.
  assert.ok(end.frame - start.frame <= (end.at - start.at + 1000 / 60) * 70 / 1000 + 1,
      `${end.frame - start.frame} frames in ${end.at - start.at} ms`);
  assert.ok(end.y < start.y, 'the player walked ahead (toward lower y from the start)');
  await page.click('#play');
  assert.ok(await page.evaluate(() => lesson.paused));
  assert.deepEqual(problems, []);
  await context.close();
});

test('the screenshot in docs/explain.md is what the page shows', async () => {
  const {context, page} = await openLesson('?paused', {viewport: {width: 1100, height: 1000}, deviceScaleFactor: 1});
  await standAt(page, [600, 700, 1200, false]);
  await pickColumn(page, 60, 150);
  for (let k = 0; k < 6; ++k) await page.click('#tourNext');
  await page.evaluate(() => document.fonts.ready);
  await page.mouse.move(0, 0);
  await page.evaluate(() => scrollTo(0, 0));
  const shot = await settledScreenshot(page);
  if (options.screenshot) {
    writeFileSync(options.screenshot, shot);
  } else {
    await assertLooksLike(page, shot, SCREENSHOT, 'make the picture again with node ' +
        'tests/browser/learn.test.mjs --site build-web/site --qvntool build/qvntool --data build/data ' +
        '--screenshot docs/learn-page.png');
  }
  await context.close();
});
