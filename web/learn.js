'use strict';
// The lesson page: the engine (lesson.wasm, tools/lesson/) stepped at the
// program's pace, its frame beside the grid from above, and for the column
// or floor pixel under the pointer the records qvntool explain --json gives,
// in words. window.lesson lets a test read what the page shows.
//
// Address options: ?paused starts paused; ?nofloor the flat floor and
// ceiling; ?touch shows the on-screen keys on any screen.

const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);
const RATE = 70;  // frames a second, as the program's window keeps them
const COLUMNS = 218;
const VIEW_HEADER = 8, PER_COLUMN = 6, PER_DOOR = 4, MAX_DOORS = 11;
const WINDOW = {left: 7, top: 8, bottom: 190};
const HORIZON = 100;
const MAP_CELLS = 25;
const ENGINE_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'KeyI']);
const TYPEMATIC_DELAY_MS = 500;
const TYPEMATIC_PERIOD_MS = 1000 / 10.9;

let engine = null;
let paused = params.has('paused');
let picked = null;  // {column, pixel: [sx, sy] or null}
let tourStep = -1;
const held = new Set();

// --- The engine's entry points (tools/lesson/lesson_exports.cpp).
const call = (name, ...args) => engine[`_qvn_lesson_${name}`](...args);
const text = (pointer) => engine.UTF8ToString(pointer);
const explain = (first, last) => JSON.parse(text(call('explain', first, last)));
const floorPixel = (sx, sy) => JSON.parse(text(call('floor_pixel', sx, sy)));
function view() {
  const at = call('view') >> 2;
  return engine.HEAP32.subarray(at, at + VIEW_HEADER + COLUMNS * PER_COLUMN + MAX_DOORS * PER_DOOR);
}
function grid() {
  const at = call('grid');
  return engine.HEAPU8.subarray(at, at + 10000);
}
function key(code, down) {
  engine.ccall('qvn_lesson_key', null, ['string', 'number'], [code, down ? 1 : 0]);
}

// --- The frame, twice the size, with the picked column and its run marked.
const frameCanvas = $('frame');
const frameContext = frameCanvas.getContext('2d');
const image = frameContext.createImageData(320, 200);
const screen = $('screen');
const screenContext = screen.getContext('2d');

function drawFrame(column) {
  const at = call('rgba');
  image.data.set(engine.HEAPU8.subarray(at, at + 320 * 200 * 4));
  frameContext.putImageData(image, 0, 0);
  screenContext.imageSmoothingEnabled = false;
  screenContext.drawImage(frameCanvas, 0, 0, 640, 400);
  if (!picked || !column) return;
  const c = picked.column;
  const x = (WINDOW.left + c) * 2;
  screenContext.strokeStyle = '#fff';
  screenContext.lineWidth = 1;
  screenContext.strokeRect(x - 0.5, WINDOW.top * 2 - 0.5, 3, (WINDOW.bottom - WINDOW.top + 1) * 2 + 1);
  // The run under the window: its exact ends tall, the column itself white.
  const [first, last] = column.height.run;
  screenContext.fillStyle = '#fd5';
  screenContext.fillRect((WINDOW.left + first) * 2, 384, (last - first + 1) * 2, 4);
  for (const end of column.height.exact ? [c] : [column.height.from.column, column.height.to.column])
    screenContext.fillRect((WINDOW.left + end) * 2, 380, 2, 12);
  screenContext.fillStyle = '#fff';
  screenContext.fillRect(x, 378, 2, 16);
  if (picked.pixel) {
    const [sx, sy] = picked.pixel;
    screenContext.strokeStyle = '#f5f';
    screenContext.strokeRect(sx * 2 - 1.5, sy * 2 - 1.5, 5, 5);
  }
}

// --- The grid from above, around the player, with every ray.
const map = $('map');
const mapContext = map.getContext('2d');
const CODE_COLOURS = ['#0b0b0b', '#8a4b3a', '#6d6d78', '#7a6a3a', '#4d6f8a', '#9a6a2a', '#4f7a4f', '#6a8aa0', '#7a5a7a'];
const rayColour = (side, exact) => side === 1 ? (exact ? '#fd5' : '#a8861c') : (exact ? '#7af' : '#3a5f9a');

function drawMap(v, column) {
  const cells = grid();
  const px = v[0], py = v[1];
  const clamp = (n) => Math.max(0, Math.min(100 - MAP_CELLS, n));
  const ox = clamp(Math.floor(px / 64) - (MAP_CELLS >> 1)), oy = clamp(Math.floor(py / 64) - (MAP_CELLS >> 1));
  const scale = map.width / (MAP_CELLS * 64);
  const mx = (wx) => (wx - ox * 64) * scale, my = (wy) => (wy - oy * 64) * scale;
  const cell = 64 * scale;
  mapContext.fillStyle = '#000';
  mapContext.fillRect(0, 0, map.width, map.height);
  for (let i = 0; i < MAP_CELLS; ++i) {
    for (let j = 0; j < MAP_CELLS; ++j) {
      const code = cells[(ox + i) * 100 + oy + j];
      mapContext.fillStyle = CODE_COLOURS[code] ?? '#555';
      mapContext.fillRect(i * cell, j * cell, cell - 0.5, cell - 0.5);
    }
  }
  // A moving door: the part slid open in green.
  const doors = VIEW_HEADER + COLUMNS * PER_COLUMN;
  for (let d = 0; d < v[6]; ++d) {
    const [cx, cy, slide] = [v[doors + d * PER_DOOR], v[doors + d * PER_DOOR + 1], v[doors + d * PER_DOOR + 2]];
    mapContext.fillStyle = '#3c3';
    mapContext.fillRect((cx - 1 - ox) * cell, (cy - 1 - oy) * cell + cell * 0.4, cell * slide / 128, cell * 0.2);
  }
  mapContext.lineWidth = 1;
  for (let c = 0; c < COLUMNS; ++c) {
    const at = VIEW_HEADER + c * PER_COLUMN;
    if (!v[at + 4]) continue;
    mapContext.strokeStyle = rayColour(v[at + 2], v[at + 3]);
    mapContext.beginPath();
    mapContext.moveTo(mx(px), my(py));
    mapContext.lineTo(mx(v[at]), my(v[at + 1]));
    mapContext.stroke();
  }
  if (column) {
    if (column.hit) {
      mapContext.strokeStyle = '#fff';
      mapContext.lineWidth = 2;
      mapContext.beginPath();
      mapContext.moveTo(mx(px), my(py));
      mapContext.lineTo(mx(column.hit.x), my(column.hit.y));
      mapContext.stroke();
    }
    for (const [name, colour] of [['x', '#fd5'], ['y', '#7af']]) {
      const tracer = column.tracers[name];
      if (!tracer.called) continue;
      mapContext.fillStyle = colour;
      for (const line of tracer.lines) {
        const [wx, wy] = name === 'x' ? [line.line, line.rounded] : [line.rounded, line.line];
        mapContext.fillRect(mx(wx) - 2, my(wy) - 2, 4, 4);
      }
    }
  }
  mapContext.fillStyle = '#f33';
  mapContext.beginPath();
  mapContext.arc(mx(px), my(py), 4, 0, 2 * Math.PI);
  mapContext.fill();
}

// --- The records of a column in words. Every number is a span naming the
// record it shows (data-n, a path into the column's JSON; data-v, its exact
// value), so that a test can hold the words to the data.
const escape = (s) => String(s).replace(/[&<>"]/g, (ch) => `&#${ch.charCodeAt(0)};`);
function get(object, path) {
  return path.split('.').reduce((o, k) => (o === null || o === undefined ? undefined : o[k]), object);
}
function number(source, object, path) {
  const value = get(object, path);
  const shown = Number.isInteger(value) ? String(value) : Number(value).toFixed(2);
  return `<span class="n" data-src="${source}" data-n="${path}" data-v="${escape(JSON.stringify(value))}">${shown}</span>`;
}
const degrees = (angle) => (angle * 360 / 1302).toFixed(1);

function tracerPart(column, name) {
  const t = column.tracers[name];
  const n = (path) => number('column', column, `tracers.${name}.${path}`);
  const lines = name === 'x' ? 'x = k &times; 64' : 'y = k &times; 64';
  const across = name === 'x' ? 'y' : 'x';
  const title = name === 'x' ? 'The tracer of the x lines' : 'The tracer of the y lines';
  if (!t.called)
    return `<h3>${title}</h3><p>Not asked: at this angle the ray runs along the lines ${lines}, and the tracer would never cross one.</p>`;
  let rows = '';
  t.lines.forEach((line, i) => {
    const p = (f) => n(`lines.${i}.${f}`);
    let met = line.code === 0 ? 'empty' : `wall, code ${p('code')}`;
    if (line.corner) met += ' (a grid corner: the lower neighbour is taken)';
    if (line.door) {
      const d = (f) => p(`door.${f}`);
      met = `door: its middle line crossed at ${d('crossing')} &rarr; ${d('rounded')}, texture column ${d('texColumn')}; `;
      if (!line.door.record) met += 'no record, so it is shut: the ray stops here';
      else if (line.door.passed) met += `record ${d('record')} has slid ${d('slide')} open, more than that: the ray passes through`;
      else met += `record ${d('record')} has slid ${d('slide')}: the ray stops on the closed part`;
    }
    rows += `<tr><td>${p('line')}</td><td>${p('crossing')}</td><td>${p('rounded')}</td>` +
        `<td>(${p('cell.0')}, ${p('cell.1')})</td><td class="words">${met}</td></tr>`;
  });
  let result;
  if (t.code === 0) {
    result = 'Its next line or crossing lies off the map (outside 0 to 6400): it ends without a hit on these lines.';
  } else {
    result = `It stops at cell (${n('hit.cell.0')}, ${n('hit.cell.1')}), code ${n('code')}, at the point ` +
        `(${n('hit.x')}, ${n('hit.y')}), texture column ${n('hit.texColumn')}: the integer square root of the ` +
        `squared distance gives ${n('distance')} units.`;
  }
  return `<h3>${title}</h3>
    <p>It walks the lines ${lines} toward ${escape(t.toward)}, one after another, and rounds where the ray crosses each
      (its ${across}, halves to even) to find the cell behind it. The first crossing is ${n('firstCrossing')};
      each line moves it by ${n('crossingStep')}.</p>
    <table><tr><th>line</th><th>crossing</th><th>rounded</th><th>cell</th><th class="words">met</th></tr>${rows}</table>
    <p>${result}</p>`;
}

function columnParts(column, frame) {
  const n = (path) => number('column', column, path);
  const parts = {};
  parts.ray = `<h3>The ray</h3><p>Column ${n('column')} is screen column ${n('screenColumn')}. It looks along angle
    ${n('rayAngle')}, that is the view angle ${number('frame', frame, 'pose.angle')} &minus; 108 + ${column.column}
    (counted round at 1302), about ${degrees(column.rayAngle)}&deg;, from the player at
    (${number('frame', frame, 'pose.x')}, ${number('frame', frame, 'pose.y')}).</p>`;
  parts.x = tracerPart(column, 'x');
  parts.y = tracerPart(column, 'y');
  if (!column.hit) {
    parts.winner = '<h3>The nearer hit</h3><p>Neither tracer met a wall: the column shows no slice.</p>';
  } else {
    const other = column.winner === 'x' ? 'y' : 'x';
    const why = column.margin === null ? 'the other tracer found nothing'
        : column.margin === 0 ? 'both are as far; equal distances go to the x lines'
        : `nearer by ${n('margin')} than the tracer of the ${other} lines`;
    parts.winner = `<h3>The nearer hit</h3><p>The tracer of the <b>${escape(column.winner)} lines</b> wins
      (${why}): the column shows cell (${n('hit.cell.0')}, ${n('hit.cell.1')}), ${n('hit.distance')} units away,
      texture column ${n('hit.texColumn')}.</p>`;
  }
  const h = column.height;
  let how;
  if (h.exact) {
    how = column.column === 217 ? 'Column 217 always takes its height from the table'
        : `This column is an end of its run (columns ${n('height.run.0')} to ${n('height.run.1')} show the same face
          of the same cell), so the table's height is its own`;
    how += `: <b>${n('height.value')}</b> pixels.`;
  } else {
    how = `It lies inside the run of columns ${n('height.run.0')} to ${n('height.run.1')}, which all show the same
      face: only the ends looked their heights up, column ${n('height.from.column')} (${n('height.from.height')}
      pixels) and column ${n('height.to.column')} (${n('height.to.height')}). Between them the heights lie on a
      straight line in 16.16 fixed point: a step of (${h.to.height} &minus; ${h.from.height}) &times; 65536 &divide;
      ${h.to.column - h.from.column} = ${n('height.step')}, and after ${column.column - h.from.column} steps from
      ${h.from.height} &times; 65536 the sum is ${n('height.acc')}, which shifted right by 16 gives
      <b>${n('height.value')}</b> pixels.`;
  }
  parts.height = `<h3>From distance to height</h3><p>The distance along the ray, times the column's fisheye factor
    ${n('height.fisheye')} &divide; 1024 (a shift by 10), is ${n('height.corrected')} units along the view
    direction; the height table gives 10000 &divide; that, rounded: ${n('height.table')} pixels. ${how}</p>`;
  if (column.texture) {
    const t = (path) => n(`texture.${path}`);
    const cut = column.texture.top < WINDOW.top
        ? ` It would start at row ${t('top')}; the rows above the window are cut off, and ${t('skippedRows')} texture rows with them.` : '';
    const clamp = column.texture.drawnColumn !== column.texture.texColumn
        ? ` (texture column ${t('texColumn')} is drawn as ${t('drawnColumn')}, the last one drawn)` : '';
    parts.slice = `<h3>The slice</h3><p>Screen column ${n('screenColumn')} gets ${t('rows')} rows from row
      ${t('firstRow')}, centred on row 100, out of texture slot ${t('slot')} (${escape(column.texture.file)}), texture
      column ${t('drawnColumn')}${clamp}, stepping ${t('step')} &divide; 256 texture rows per screen row.${cut}</p>`;
  }
  return parts;
}

function pixelPart(p) {
  const n = (path) => number('pixel', p, path);
  const what = p.ceiling
      ? `the ceiling, the mirror of floor row ${n('row')}: one texel address serves both`
      : `the floor, row ${n('row')}`;
  return `<h3>The floor and ceiling</h3><p>Pixel (${n('screen.0')}, ${n('screen.1')}) shows ${what}. That row
    lies ${n('rowDistance')} &divide; 1024 = ${(p.rowDistance / 1024).toFixed(1)} units ahead along the view
    direction; along column ${n('column')}'s ray (angle ${n('rayAngle')}), times ${n('invCos')} &divide; 1024,
    that is ${n('distance')} &divide; 1024 = ${(p.distance / 1024).toFixed(1)} units. With the ray's sine
    ${n('sin')} and cosine ${n('cos')} (&divide; 1024) the ground point is (${n('world.0')}, ${n('world.1')}).
    Each cell holds one whole texture at its even rows and columns: texel row ${n('texel.row')}, column
    ${n('texel.column')} of slot ${n('texel.slot')}, colour ${n('texel.colour')}.</p>`;
}

const PART_ORDER = ['ray', 'x', 'y', 'winner', 'height', 'slice', 'floor'];
const panel = $('panel');
let shown = {column: null, frame: null, pixel: null};

function showPanel() {
  if (!picked) return;
  const frame = explain(picked.column, picked.column);
  const column = frame.columns[0];
  const pixel = picked.pixel ? floorPixel(picked.pixel[0], picked.pixel[1]) : null;
  shown = {column, frame, pixel};
  const parts = columnParts(column, frame);
  if (pixel) parts.floor = pixelPart(pixel);
  const lit = tourStep >= 0 ? TOUR[tourStep].part : null;
  panel.innerHTML = `<h2>Frame ${frame.frame}, column ${column.column}</h2>` + PART_ORDER.filter((k) => parts[k])
      .map((k) => `<section class="part${k === lit ? ' lit' : ''}" data-part="${k}">${parts[k]}</section>`).join('');
}

// --- The tour: one column, from the player's angle to the slice.
const TOUR = [
  {part: 'ray', title: 'One ray for each column',
    text: (c) => `The view is 218 columns wide and 60 degrees across, so neighbouring columns differ by one angle
      unit, 60/217 of a degree; a turn has 1302 of them. Column ${c.column} looks along angle ${c.rayAngle}. Everything
      below is worked out for that one ray, in integers wherever the engine can.`},
  {part: 'x', title: 'Two tracers, two families of lines',
    text: () => `The ray is not followed cell by cell. One tracer looks only where it crosses the grid lines
      x = k &times; 64, the other only the lines y = k &times; 64. From one line to the next a crossing moves by the
      same amount, a table entry, so each step is one addition.`},
  {part: 'x', title: 'Rounding picks the cell',
    text: () => `At each line the crossing is rounded to a whole world unit, halves to even, and the cell behind
      the line is looked up. The table beside the frame lists every line this ray's tracers crossed, before and after
      rounding. A crossing on a grid corner takes the lower neighbour when that one is solid.`},
  {part: 'y', title: 'Doors stand in the middle',
    text: () => `A door is met half a cell further in, on its middle line. A door that is sliding has a record in
      the door table: where the texture column at the hit is below the record's slide, the ray is in the open part
      and goes on to the next line.`},
  {part: 'winner', title: 'The nearer hit wins',
    text: (c) => c.hit ? `Each tracer reports its first solid cell and the integer square root of the squared
      distance to it. The nearer one is the column's wall: here the ${c.winner} lines, ${c.hit.distance} units away.
      A tie goes to the x lines.` : 'This ray met nothing on either family of lines.'},
  {part: 'height', title: 'From distance to height',
    text: (c) => `A distance along a slanted ray would bend straight walls, so it is multiplied by the cosine of
      the column's angle from the view direction (the fisheye factor, ${c.height.fisheye}/1024). The height table
      turns that into pixels. Only the two ends of each run of columns showing one face look it up; the columns in
      between are filled in on a straight line${c.height.exact ? '' : ', as this one was'}.`},
  {part: 'slice', title: 'The slice on the screen',
    text: (c) => c.texture ? `The slice is ${c.height.value} pixels tall, centred on row 100, taken from texture
      column ${c.texture.drawnColumn} and stretched by a fixed-point step of ${c.texture.step}/256 texture rows per
      pixel. Point below it to see how the floor under that column was found.` : 'No wall: no slice.'},
];

function showTour() {
  const step = TOUR[tourStep];
  $('tourBack').disabled = tourStep <= 0;
  $('tourNext').textContent = tourStep < 0 ? 'Start' : tourStep === TOUR.length - 1 ? 'Done' : 'Next';
  $('tourNext').disabled = tourStep === TOUR.length - 1;
  if (!step) return;
  $('tourTitle').textContent = step.title;
  $('tourStep').textContent = `Step ${tourStep + 1} of ${TOUR.length}`;
  $('tourText').innerHTML = step.text(shown.column);
  panel.querySelector(`[data-part="${step.part}"]`)?.scrollIntoView({block: 'nearest'});
}
function tourTo(step) {
  tourStep = Math.max(0, Math.min(TOUR.length - 1, step));
  if (!picked) picked = {column: 108, pixel: null};
  refresh();
  showTour();
}
$('tourNext').addEventListener('click', () => tourTo(tourStep + 1));
$('tourBack').addEventListener('click', () => tourTo(tourStep - 1));

// --- Everything that shows the frame, after each change of frame or pick.
function refresh() {
  const v = view();
  if (picked) showPanel();
  drawFrame(picked ? shown.column : null);
  drawMap(v, picked ? shown.column : null);
  $('frameNumber').textContent = `Frame ${v[5]}`;
  if (tourStep >= 0) $('tourText').innerHTML = TOUR[tourStep].text(shown.column);
}

// --- Picking: a column of the frame (and a floor or ceiling pixel) under
// the mouse, or where a finger taps.
function pick(event) {
  const r = screen.getBoundingClientRect();
  const sx = Math.floor((event.clientX - r.left) / r.width * 320);
  const sy = Math.floor((event.clientY - r.top) / r.height * 200);
  const column = sx - WINDOW.left;
  if (column < 0 || column >= COLUMNS || sy < WINDOW.top || sy > WINDOW.bottom) return;
  picked = {column, pixel: [sx, sy]};
  refresh();
}
screen.addEventListener('pointermove', (event) => { if (event.pointerType === 'mouse') pick(event); });
screen.addEventListener('pointerdown', pick);

// --- Pace, pause and steps. Frames follow the clock at 70 a second; a page
// that falls behind goes on from where it is rather than racing to catch up.
let clockStart = null, framesSince = 0;
function tick(now) {
  requestAnimationFrame(tick);
  if (!engine || paused) return;
  if (clockStart === null) clockStart = now;
  const due = Math.floor((now - clockStart) * RATE / 1000);
  let steps = 0;
  for (; framesSince < due && steps < 4; ++steps, ++framesSince) call('forward');
  if (due - framesSince > 8) {
    clockStart = now;
    framesSince = 0;
  }
  if (steps) refresh();
}
function setPaused(on) {
  paused = on;
  clockStart = null;
  framesSince = 0;
  $('play').textContent = on ? 'Play' : 'Pause';
}
function step(forward) {
  setPaused(true);
  call(forward ? 'forward' : 'back');
  refresh();
}
$('play').addEventListener('click', () => setPaused(!paused));
$('forward').addEventListener('click', () => step(true));
$('back').addEventListener('click', () => step(false));

// --- Keys: the engine's own go to its keyboard handler; P, comma and full
// stop are the page's.
const PAGE_KEYS = {KeyP: () => setPaused(!paused), Comma: () => step(false), Period: () => step(true)};
function onKey(event) {
  if (!engine || event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
  const down = event.type === 'keydown';
  if (PAGE_KEYS[event.code]) {
    event.preventDefault();
    if (down && !event.repeat) PAGE_KEYS[event.code]();
    return;
  }
  if (!ENGINE_KEYS.has(event.code)) return;
  event.preventDefault();
  if (down) {
    held.add(event.code);
    key(event.code, true);  // a held key's repeats send the press again, as a keyboard does
  } else if (held.delete(event.code)) {
    key(event.code, false);
  }
}
addEventListener('keydown', onKey);
addEventListener('keyup', onKey);
function releaseAll() {
  for (const code of held) key(code, false);
  held.clear();
}
addEventListener('blur', () => engine && releaseAll());
document.addEventListener('visibilitychange', () => { if (document.hidden && engine) releaseAll(); });

if (matchMedia('(pointer: coarse)').matches || params.has('touch')) document.body.classList.add('touch');
for (const button of document.querySelectorAll('#touch button')) {
  const code = button.dataset.code;
  let timer = null;
  const release = () => {
    if (!held.has(code)) return;
    clearTimeout(timer);
    button.classList.remove('down');
    held.delete(code);
    key(code, false);
  };
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (!engine || held.has(code)) return;
    button.setPointerCapture(event.pointerId);
    held.add(code);
    button.classList.add('down');
    key(code, true);
    const repeat = () => { key(code, true); timer = setTimeout(repeat, TYPEMATIC_PERIOD_MS); };
    timer = setTimeout(repeat, TYPEMATIC_DELAY_MS);
  });
  button.addEventListener('pointerup', release);
  button.addEventListener('pointercancel', release);
  button.addEventListener('lostpointercapture', release);
  button.addEventListener('contextmenu', (event) => event.preventDefault());
}

// --- Standing somewhere else: the level as loaded, from a pose.
$('go').addEventListener('click', () => {
  const value = (id) => Number($(id).value);
  releaseAll();
  const code = call('start_at', value('poseX'), value('poseY'), value('poseAngle'), $('poseIce').checked ? 1 : 0);
  $('status').textContent = code ? text(call('error')) : '';
  refresh();
});

// --- For tests: what the page shows, and the engine's records behind it.
function base64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
let resolveReady;
window.lesson = {
  ready: new Promise((resolve) => { resolveReady = resolve; }),
  get frame() { return call('frame'); },
  get paused() { return paused; },
  // The whole frame's explanation, as qvntool explain --json writes it.
  explain: () => text(call('explain', 0, COLUMNS - 1)),
  // The engine's page, 64000 bytes, and the frame as the page shows it, RGBA.
  page() {
    const at = call('page');
    return base64(engine.HEAPU8.subarray(at, at + 64000));
  },
  canvas: () => base64(frameContext.getImageData(0, 0, 320, 200).data),
  shown: () => shown,
};

createLesson().then((module) => {
  engine = module;
  const code = call('start', params.has('nofloor') ? 0 : 1);
  if (code) {
    $('status').textContent = `The engine could not start: ${text(call('error'))}`;
    return;
  }
  setPaused(paused);
  showTour();
  refresh();
  requestAnimationFrame(tick);
  resolveReady();
});
