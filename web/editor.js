'use strict';
// The level editor: the 100 x 100 grid painted with the mouse, checked as
// it is painted by the code of qvntool check, saved as the level file and
// the level text qvntool makes, played in place by the program itself, and
// shared by a link (share.js). The level is the 11792 bytes of its file;
// every edit is a list of changed bytes, so undo and redo give back exact
// grids. The level is kept in local storage until the maker starts a new one.
//
// Address options: ?fps=step holds play-tests frame by frame for tests, as
// the player does (qvnEditor.runTo); #FRAGMENT opens a shared level.

const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);
const STORAGE_KEY = 'qvntut8-editor-level';
const START_X = 7;
const START_Y = 6;
const CELL_UNITS = 64;
const MAX_CODE = 8;
const DOOR = 5;
// A file larger than this is neither a level text (about 10 KB) nor a level file.
const MAX_OPENED_BYTES = 1 << 20;
const FACINGS = ['right', 'down', 'left', 'up'];
const CODE_NAMES = ['empty', '', '', '', '', 'door', 'floor tiles', 'ice', 'ceiling plaster'];
// As qvntool map render draws a level from above.
const EMPTY_COLOUR = 'rgb(36,36,40)';
const UNREACHABLE = 'rgb(200,40,40)';
const FALLBACK = 'rgb(255,0,255)';
const DOOR_MARK = 'rgb(255,224,0)';

const cellOffset = (x, y) => NAMES_SIZE + (x - 1) * GRID_SIZE + (y - 1);
const isStart = (x, y) => x === START_X && y === START_Y;

let tools = null;
let level = new Uint8Array(LEVEL_FILE_SIZE);
let defaultLevel = null;
let levelName = 'mylevel';
let marks = new Uint8Array(GRID_SIZE * GRID_SIZE);
let slots = [];
let findings = [];
let selected = null;      // the finding whose cells are shown
const undoStack = [];
const redoStack = [];
let tool = 'pencil';
let code = 1;
let testStart = null;     // {x, y, facing 0..3}: a play-test's start of its own
let lastRun = null;       // the latest play-test from the level's start: {map, keys}
let linkRun = null;       // the run of a link the editor was opened with: {map, keys}
let lastLink = '';
let playing = null;       // the host of the play-test in progress
let plays = 0;
let inputEvents = 0;
const view = {zoom: 6, x: 0, y: 0};  // CSS pixels per cell; where cell (1, 1)'s corner lies
let hover = null;

const stage = $('stage');
const grid = $('grid');
const gridContext = grid.getContext('2d');
const frameCanvas = $('frame');
const frameContext = frameCanvas.getContext('2d');
const statusLine = $('status');

function status(text) { statusLine.textContent = text; }

function base64(bytes) { return btoa(latin1(bytes)); }
function fromBase64(text) { return bytesOf(atob(text)); }

// --- The level: edits, undo and redo, storage.
function codeAt(l, x, y) { return l[cellOffset(x, y)]; }

// Makes `after` the level as one step of undo.
function commit(after) {
  const changes = [];
  for (let i = 0; i < LEVEL_FILE_SIZE; ++i)
    if (after[i] !== level[i]) changes.push(i, level[i], after[i]);
  level = after;
  if (!changes.length) return;
  undoStack.push(changes);
  redoStack.length = 0;
  changed();
}

function step(from, to, backwards) {
  const changes = from.pop();
  if (!changes) return;
  const next = level.slice();
  for (let i = 0; i < changes.length; i += 3) next[changes[i]] = changes[i + (backwards ? 1 : 2)];
  level = next;
  to.push(changes);
  changed();
}
const undo = () => step(undoStack, redoStack, true);
const redo = () => step(redoStack, undoStack, false);

function changed() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({name: levelName, level: base64(level)}));
  } catch {
    status('The browser keeps no copy of this level (local storage is full or off): save it.');
  }
  if (testStart && codeAt(level, testStart.x, testStart.y) !== 0) testStart = null;
  refresh();
}

function stored() {
  try {
    const saved = JSON.parse(localStorage.getItem(STORAGE_KEY) ?? 'null');
    const bytes = saved && fromBase64(saved.level);
    if (bytes?.length === LEVEL_FILE_SIZE) return {name: String(saved.name || 'mylevel'), level: bytes};
  } catch {}
  return null;
}

// A level from elsewhere (a file, a link, a new one), kept as the names'
// bytes and the cells; the old one stays a step of undo away.
function replaceLevel(bytes, name) {
  levelName = name;
  $('level-name').textContent = `${levelName}.map`;
  commit(tools.openMap(name, bytes).level);
}

function newLevel() {
  const empty = new Uint8Array(LEVEL_FILE_SIZE);
  empty.set(defaultLevel.subarray(0, NAMES_SIZE));
  replaceLevel(empty, 'mylevel');
  status('A new level: the border is open until walls close it. Undo brings the old one back.');
}

// --- Painting.
function put(l, x, y, c) {
  // The player always starts in cell (7, 6): it stays empty.
  if (x < 1 || y < 1 || x > GRID_SIZE || y > GRID_SIZE || (isStart(x, y) && c !== 0)) return;
  l[cellOffset(x, y)] = c;
}

function lineCells(a, b, visit) {
  let [x, y] = [a.x, a.y];
  const dx = Math.abs(b.x - x), dy = -Math.abs(b.y - y);
  const sx = x < b.x ? 1 : -1, sy = y < b.y ? 1 : -1;
  let error = dx + dy;
  for (;;) {
    visit(x, y);
    if (x === b.x && y === b.y) return;
    const e2 = 2 * error;
    if (e2 >= dy) { error += dy; x += sx; }
    if (e2 <= dx) { error += dx; y += sy; }
  }
}

function rectCells(a, b, filled, visit) {
  const [x0, x1] = [Math.min(a.x, b.x), Math.max(a.x, b.x)];
  const [y0, y1] = [Math.min(a.y, b.y), Math.max(a.y, b.y)];
  for (let y = y0; y <= y1; ++y)
    for (let x = x0; x <= x1; ++x)
      if (filled || x === x0 || x === x1 || y === y0 || y === y1) visit(x, y);
}

function floodFill(l, from, c) {
  const target = codeAt(l, from.x, from.y);
  if (target === c) return;
  const seen = new Uint8Array(GRID_SIZE * GRID_SIZE);
  const stack = [[from.x, from.y]];
  while (stack.length) {
    const [x, y] = stack.pop();
    if (x < 1 || y < 1 || x > GRID_SIZE || y > GRID_SIZE) continue;
    const i = (x - 1) * GRID_SIZE + (y - 1);
    if (seen[i] || codeAt(l, x, y) !== target) continue;
    seen[i] = 1;
    put(l, x, y, c);
    stack.push([x - 1, y], [x + 1, y], [x, y - 1], [x, y + 1]);
  }
}

function paintCode() {
  return tool === 'eraser' ? 0 : tool === 'door' ? DOOR : code;
}

// A stroke in progress: the level before it, and where it began and went.
let stroke = null;

function strokeTo(cell) {
  const c = paintCode();
  if (tool === 'pencil' || tool === 'eraser' || tool === 'door') {
    lineCells(stroke.last, cell, (x, y) => put(level, x, y, c));
  } else if (tool === 'line' || tool === 'rect' || tool === 'filled') {
    level = stroke.before.slice();
    const visit = (x, y) => put(level, x, y, c);
    if (tool === 'line') lineCells(stroke.first, cell, visit);
    else rectCells(stroke.first, cell, tool === 'filled', visit);
  }
  stroke.last = cell;
  refresh();
}

function beginStroke(cell) {
  if (tool === 'start') {
    placeTestStart(cell);
    return;
  }
  stroke = {before: level.slice(), first: cell, last: cell};
  if (tool === 'fill') {
    floodFill(level, cell, code);
    endStroke();
    return;
  }
  strokeTo(cell);
}

function endStroke() {
  if (!stroke) return;
  const after = level;
  level = stroke.before;
  stroke = null;
  commit(after);
}

function placeTestStart(cell) {
  if (codeAt(level, cell.x, cell.y) !== 0) {
    status(`A test start needs an empty cell; cell (${cell.x}, ${cell.y}) holds code ${codeAt(level, cell.x, cell.y)}.`);
    return;
  }
  // The same cell again turns it a quarter clockwise.
  const facing = testStart && testStart.x === cell.x && testStart.y === cell.y ? (testStart.facing + 1) % 4 : 3;
  testStart = {x: cell.x, y: cell.y, facing};
  showTestStart();
  draw();
}

function showTestStart() {
  const info = $('test-start-info');
  info.replaceChildren();
  if (!testStart) {
    info.textContent = 'Play-tests start at the level\'s start, cell (7, 6), facing up.';
    return;
  }
  info.append(`Play-tests start at cell (${testStart.x}, ${testStart.y}), facing ${FACINGS[testStart.facing]}; ` +
      'the level file keeps (7, 6). ');
  const clear = document.createElement('button');
  clear.textContent = 'Clear';
  clear.addEventListener('click', () => { testStart = null; showTestStart(); draw(); });
  info.append(clear);
}

// --- What the tools say of the level: checks, marks, the slots' colours.
let refreshing = false;
let loadedNames = null;

function refresh() {
  if (refreshing) return;
  refreshing = true;
  requestAnimationFrame(() => {
    refreshing = false;
    const names = latin1(level.subarray(0, NAMES_SIZE));
    if (names !== loadedNames) {
      loadedNames = names;
      for (let entry = 1; entry <= 4; ++entry) {
        const input = $(`name-${entry}`);
        if (input) input.value = tools.name(level, entry);
      }
      loadSlots();
    }
    marks = tools.marks(level);
    findings = tools.check(level);
    if (selected) selected = findings.find((f) => f.line === selected.line) ?? null;
    showFindings();
    showUndo();
    draw();
  });
}

function loadSlots() {
  try {
    slots = tools.slots(level);
  } catch (error) {
    slots = [];
    status(error.message);
  }
  showPalette();
}

function showFindings() {
  const list = $('findings');
  list.replaceChildren();
  const errors = findings.filter((f) => f.error).length;
  const warnings = findings.length - errors;
  const summary = $('summary');
  summary.textContent = `${errors} error${errors === 1 ? '' : 's'}, ${warnings} warning${warnings === 1 ? '' : 's'}`;
  summary.classList.toggle('clean', findings.length === 0);
  for (const finding of findings) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.className = finding.error ? 'error' : 'warning';
    button.classList.toggle('selected', selected?.line === finding.line);
    button.textContent = finding.line;
    button.addEventListener('click', () => showFinding(finding));
    item.append(button);
    list.append(item);
  }
}

// Shows a finding's cells: the first of them (its place) as near the middle
// as the grid allows, the others tinted.
function showFinding(finding) {
  selected = finding;
  if (finding.cells.length) {
    view.zoom = Math.max(view.zoom, 6);
    const [x, y] = finding.cells;
    const along = (size, cell) => {
      const side = GRID_SIZE * view.zoom;
      const centred = Math.round(size / 2 - (cell - 0.5) * view.zoom);
      return side <= size ? Math.round((size - side) / 2) : Math.min(0, Math.max(size - side, centred));
    };
    view.x = along(grid.clientWidth, x);
    view.y = along(grid.clientHeight, y);
  }
  showFindings();
  draw();
}

function showUndo() {
  $('undo').disabled = undoStack.length === 0;
  $('redo').disabled = redoStack.length === 0;
}

// --- The palette and the wall names.
function slotColour(c) {
  const slot = slots[c - 1];
  return !slot || slot.problem ? FALLBACK : `rgb(${slot.colour.join(',')})`;
}

function showPalette() {
  const palette = $('palette');
  palette.replaceChildren();
  for (let c = 0; c <= MAX_CODE; ++c) {
    const button = document.createElement('button');
    button.dataset.code = c;
    button.title = `${c}`;
    button.setAttribute('aria-pressed', String(c === code));
    const swatch = document.createElement('canvas');
    swatch.width = swatch.height = 128;
    const context = swatch.getContext('2d');
    let label = CODE_NAMES[c];
    if (c === 0) {
      context.fillStyle = EMPTY_COLOUR;
      context.fillRect(0, 0, 128, 128);
    } else {
      const slot = slots[c - 1];
      if (c <= 4) label = slot?.file ? slot.file : 'no texture named';
      let texels = new Uint8Array(0);
      try {
        texels = tools.texture(level, c);
      } catch {}
      if (texels.length) {
        context.putImageData(new ImageData(new Uint8ClampedArray(texels), 128, 128), 0, 0);
      } else {
        context.fillStyle = FALLBACK;
        context.fillRect(0, 0, 128, 128);
        if (slot?.problem) label += ` (${slot.problem})`;
      }
    }
    button.append(swatch, `${c} ${label}`);
    button.addEventListener('click', () => chooseCode(c));
    palette.append(button);
  }
}

function chooseCode(c) {
  code = c;
  if (tool === 'eraser' || tool === 'door' || tool === 'start') chooseTool('pencil');
  for (const button of $('palette').children) button.setAttribute('aria-pressed', String(Number(button.dataset.code) === c));
}

function chooseTool(name) {
  tool = name;
  for (const button of document.querySelectorAll('#tools-list button'))
    button.setAttribute('aria-pressed', String(button.dataset.tool === name));
}

function showNames() {
  const box = $('names');
  box.replaceChildren();
  for (let entry = 1; entry <= 4; ++entry) {
    const label = document.createElement('label');
    label.textContent = `Texture ${entry} (code ${entry})`;
    const input = document.createElement('input');
    input.id = `name-${entry}`;
    input.value = tools.name(level, entry);
    input.spellcheck = false;
    input.title = 'A file of the data set, at most 255 bytes; a byte that is not printable ASCII as \\xHH';
    const fault = document.createElement('div');
    fault.className = 'fault';
    input.addEventListener('change', () => {
      try {
        commit(tools.withName(level, entry, input.value));
        fault.textContent = '';
      } catch (error) {
        fault.textContent = error.message;
      }
    });
    label.htmlFor = input.id;
    box.append(label, input, fault);
  }
}

// --- Drawing the grid.
let hatch = null;
function hatchPattern(colour) {
  const tile = document.createElement('canvas');
  tile.width = tile.height = 6;
  const c = tile.getContext('2d');
  c.strokeStyle = colour;
  c.lineWidth = 1.5;
  c.beginPath();
  c.moveTo(0, 6);
  c.lineTo(6, 0);
  c.stroke();
  return gridContext.createPattern(tile, 'repeat');
}

function layout() {
  const scale = window.devicePixelRatio || 1;
  grid.width = Math.max(1, Math.round(grid.clientWidth * scale));
  grid.height = Math.max(1, Math.round(grid.clientHeight * scale));
  // The play-test's screen: 4:3 below its line of text.
  const width = Math.max(1, Math.min(stage.clientWidth - 8, (stage.clientHeight - 36) * 4 / 3));
  frameCanvas.style.width = `${Math.floor(width)}px`;
  frameCanvas.style.height = `${Math.floor(width * 3 / 4)}px`;
  draw();
}

function fitView() {
  view.zoom = Math.max(2, Math.floor(Math.min(grid.clientWidth, grid.clientHeight) / (GRID_SIZE + 2)));
  view.x = Math.round((grid.clientWidth - GRID_SIZE * view.zoom) / 2);
  view.y = Math.round((grid.clientHeight - GRID_SIZE * view.zoom) / 2);
  draw();
}

function zoomAt(factor, px = grid.clientWidth / 2, py = grid.clientHeight / 2) {
  const zoom = Math.min(48, Math.max(2, Math.round(view.zoom * factor)));
  if (zoom === view.zoom) return;
  view.x = Math.round(px - (px - view.x) * zoom / view.zoom);
  view.y = Math.round(py - (py - view.y) * zoom / view.zoom);
  view.zoom = zoom;
  draw();
}

function drawArrow(c, cell, facing, colour) {
  const z = view.zoom;
  const [cx, cy] = [view.x + (cell.x - 0.5) * z, view.y + (cell.y - 0.5) * z];
  const [dx, dy] = [[1, 0], [0, 1], [-1, 0], [0, -1]][facing];
  const length = Math.max(2 * z, 10);
  const [tx, ty] = [cx + dx * length, cy + dy * length];
  c.strokeStyle = colour;
  c.lineWidth = Math.max(1, z / 6);
  c.beginPath();
  c.moveTo(cx, cy);
  c.lineTo(tx, ty);
  const head = Math.max(3, z / 2);
  c.moveTo(tx - dx * head - dy * head, ty - dy * head - dx * head);
  c.lineTo(tx, ty);
  c.lineTo(tx - dx * head + dy * head, ty - dy * head + dx * head);
  c.stroke();
  c.strokeRect(view.x + (cell.x - 1) * z - 0.5, view.y + (cell.y - 1) * z - 0.5, z + 1, z + 1);
}

function draw() {
  const c = gridContext;
  const scale = grid.width / Math.max(1, grid.clientWidth);
  c.setTransform(scale, 0, 0, scale, 0, 0);
  c.fillStyle = '#0a0a0c';
  c.fillRect(0, 0, grid.clientWidth, grid.clientHeight);
  hatch ??= {unreachable: hatchPattern(UNREACHABLE), fallback: hatchPattern('rgb(0,0,0)')};
  const z = view.zoom;
  const colours = [EMPTY_COLOUR];
  for (let k = 1; k <= MAX_CODE; ++k) colours.push(slotColour(k));
  for (let x = 1; x <= GRID_SIZE; ++x) {
    const px = view.x + (x - 1) * z;
    if (px + z < 0 || px > grid.clientWidth) continue;
    for (let y = 1; y <= GRID_SIZE; ++y) {
      const py = view.y + (y - 1) * z;
      if (py + z < 0 || py > grid.clientHeight) continue;
      const k = codeAt(level, x, y);
      const m = marks[(x - 1) * GRID_SIZE + (y - 1)];
      c.fillStyle = k <= MAX_CODE ? colours[k] : FALLBACK;
      c.fillRect(px, py, z, z);
      if (k > MAX_CODE || (k > 0 && colours[k] === FALLBACK)) {
        c.fillStyle = hatch.fallback;
        c.fillRect(px, py, z, z);
      } else if (k === 0 && !(m & 1)) {
        c.fillStyle = hatch.unreachable;
        c.fillRect(px, py, z, z);
      }
      if (k === DOOR) {
        // The bar of a door lies on the middle line that rays stop at.
        const bar = Math.max(1, Math.round(z / 4));
        c.fillStyle = DOOR_MARK;
        if (m & 2) c.fillRect(px, py + (z - bar) / 2, z, bar);
        if (m & 4) c.fillRect(px + (z - bar) / 2, py, bar, z);
      }
    }
  }
  if (z >= 10) {
    c.strokeStyle = 'rgba(255,255,255,0.07)';
    c.lineWidth = 1;
    c.beginPath();
    for (let k = 0; k <= GRID_SIZE; ++k) {
      c.moveTo(view.x + k * z + 0.5, view.y);
      c.lineTo(view.x + k * z + 0.5, view.y + GRID_SIZE * z);
      c.moveTo(view.x, view.y + k * z + 0.5);
      c.lineTo(view.x + GRID_SIZE * z, view.y + k * z + 0.5);
    }
    c.stroke();
  }
  c.strokeStyle = 'rgb(120,120,128)';
  c.lineWidth = 1;
  c.strokeRect(view.x - 0.5, view.y - 0.5, GRID_SIZE * z + 1, GRID_SIZE * z + 1);
  if (selected?.cells.length) {
    c.fillStyle = 'rgba(255,150,0,0.35)';
    for (let i = 0; i < selected.cells.length; i += 2)
      c.fillRect(view.x + (selected.cells[i] - 1) * z, view.y + (selected.cells[i + 1] - 1) * z, z, z);
    const [x, y] = selected.cells;
    c.strokeStyle = 'rgb(255,150,0)';
    c.lineWidth = 2;
    c.strokeRect(view.x + (x - 1) * z - 1, view.y + (y - 1) * z - 1, z + 2, z + 2);
  }
  drawArrow(c, {x: START_X, y: START_Y}, 3, 'rgb(255,255,255)');
  if (testStart) drawArrow(c, testStart, testStart.facing, 'rgb(0,230,255)');
  if (hover) {
    c.strokeStyle = 'rgba(255,255,255,0.6)';
    c.lineWidth = 1;
    c.strokeRect(view.x + (hover.x - 1) * z + 0.5, view.y + (hover.y - 1) * z + 0.5, z - 1, z - 1);
  }
}

// --- The mouse on the grid: the left button paints, the middle or right
// button (or the left with Space held) pans, the wheel zooms.
function cellAt(event) {
  const box = grid.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left - view.x) / view.zoom) + 1;
  const y = Math.floor((event.clientY - box.top - view.y) / view.zoom) + 1;
  return {x: Math.min(GRID_SIZE, Math.max(1, x)), y: Math.min(GRID_SIZE, Math.max(1, y)),
    inside: x >= 1 && y >= 1 && x <= GRID_SIZE && y <= GRID_SIZE};
}

let pan = null;
let spaceHeld = false;
grid.addEventListener('pointerdown', (event) => {
  if (playing) return;
  grid.setPointerCapture(event.pointerId);
  if (event.button === 1 || event.button === 2 || (event.button === 0 && spaceHeld)) {
    pan = {x: event.clientX - view.x, y: event.clientY - view.y};
    stage.classList.add('panning');
    return;
  }
  if (event.button !== 0) return;
  const cell = cellAt(event);
  if (cell.inside) beginStroke(cell);
});
grid.addEventListener('pointermove', (event) => {
  if (pan) {
    view.x = event.clientX - pan.x;
    view.y = event.clientY - pan.y;
    draw();
    return;
  }
  const cell = cellAt(event);
  hover = cell.inside ? cell : null;
  $('cell-info').textContent = hover ? `cell (${cell.x}, ${cell.y}): code ${codeAt(level, cell.x, cell.y)}` : '';
  if (stroke && (cell.x !== stroke.last.x || cell.y !== stroke.last.y)) strokeTo(cell);
  else draw();
});
function release() {
  if (pan) {
    pan = null;
    stage.classList.remove('panning');
  }
  endStroke();
}
grid.addEventListener('pointerup', release);
grid.addEventListener('pointercancel', release);
grid.addEventListener('pointerleave', () => { hover = null; draw(); });
grid.addEventListener('contextmenu', (event) => event.preventDefault());
grid.addEventListener('wheel', (event) => {
  event.preventDefault();
  const box = grid.getBoundingClientRect();
  zoomAt(event.deltaY < 0 ? 1.25 : 0.8, event.clientX - box.left, event.clientY - box.top);
}, {passive: false});

// --- Files: open a .map or a level text, save both.
async function openFile(file) {
  if (file.size > MAX_OPENED_BYTES) {
    status(`${file.name}: ${file.size} bytes; neither a level file nor a level text is that long.`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const asMap = /\.map$/i.test(file.name) || (!/\.txt$/i.test(file.name) && bytes.length === LEVEL_FILE_SIZE);
  try {
    const opened = asMap ? tools.openMap(file.name, bytes) : tools.compile(file.name, bytes);
    replaceLevel(opened.level, file.name.replace(/\.[^.]*$/, '') || 'mylevel');
    status(opened.warnings.length ? opened.warnings.join(' ') : `Opened ${file.name}.`);
  } catch (error) {
    status(error.message);
  }
}

function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function saveMap() {
  try {
    download(tools.map(level), `${levelName}.map`, 'application/octet-stream');
  } catch (error) {
    status(`Not saved: ${error.message}.`);
  }
}

function saveText() {
  try {
    download(tools.text(level), `${levelName}.txt`, 'text/plain');
  } catch (error) {
    status(`Not saved: ${error.message}.`);
  }
}

$('open').addEventListener('click', () => $('picker').click());
$('picker').addEventListener('change', (event) => {
  if (event.target.files[0]) openFile(event.target.files[0]);
  event.target.value = '';
});
stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dropping'); });
stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
stage.addEventListener('drop', (event) => {
  event.preventDefault();
  stage.classList.remove('dropping');
  if (event.dataTransfer.files[0]) openFile(event.dataTransfer.files[0]);
});

// --- Play-tests: the program itself in place of the grid, on the level as
// `qvntool map compile` makes it and the data set's pictures. The text
// screens are passed at once; Esc ends play and brings the editor back.
function makeHost() {
  const image = frameContext.createImageData(320, 200);
  const host = {
    // Read by platform/web/library.js.
    events: [],
    waiter: null,
    stepLimit: 1,
    frameRate: params.get('fps') === 'step' ? FRAME_RATE_STEP : 70,
    ended: false,
    mode: 3,
    presented: 0,
    exitCode: null,
    error: '',
    settled: [],
    setMode(mode) { host.mode = mode; },
    consoleClear() {},
    consoleWrite() {},
    reportError(text) { host.error += `${text}\n`; },
    showFrame(pixels, frame) {
      image.data.set(pixels);
      frameContext.putImageData(image, 0, 0);
      host.presented = frame;
    },
    settle() {
      for (const resolve of host.settled.splice(0)) resolve(playState(host));
    },
  };
  let waiting = false;
  Object.defineProperty(host, 'waitingForKey', {
    get: () => waiting,
    set: (on) => {
      waiting = on;
      // After the library has set its waiter: a tap ends the wait.
      if (on) setTimeout(() => queue(host, {kind: INPUT_TAP}));
    },
  });
  definePaused(host);
  return host;
}

function queue(host, event) {
  if (!host || host.ended) return;
  host.events.push(event);
  ++inputEvents;
  if (host.waiter) host.waiter();
}

function playState(host) {
  return {playing: host === playing, presented: host.presented, paused: host.paused, exitCode: host.exitCode,
    error: host.error, status: statusLine.textContent};
}

// Plays `map` (a level file); with `demo`, a key script's text, plays that
// run in, and otherwise records the run for "Share this run".
function play(map, demo = null) {
  if (playing) return;
  const host = makeHost();
  const args = demo !== null ? ['--demo', '/run/demo.keys'] : ['--record', '/run/recorded.keys'];
  const start = demo === null ? testStart : null;
  if (start)
    args.push('--start', `${CELL_UNITS * start.x - CELL_UNITS / 2},${CELL_UNITS * start.y - CELL_UNITS / 2},${tools.facingAngle(start.facing)}`);
  const module = {
    qvnHost: host,
    arguments: [...args, '--'],
    onRuntimeInitialized: () => {
      QvnShare.writeFiles(module.FS, {level: map, keys: demo});
      if (demo === null) module.FS.mkdir('/run');
    },
    onExit: (exitCode) => finishPlay(host, module, exitCode, {map, fromLevelStart: !start, recorded: demo === null}),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
  playing = host;
  ++plays;
  $('play-view').hidden = false;
  frameContext.clearRect(0, 0, 320, 200);
  document.activeElement?.blur();
  status(start ? `Playing from the test start, cell (${start.x}, ${start.y}).` : 'Playing.');
  createQvnEdit(module).catch((error) => finishPlay(host, module, null, {error: String(error)}));
}

function finishPlay(host, module, exitCode, run) {
  if (host !== playing) return;
  host.exitCode = exitCode;
  host.ended = true;
  playing = null;
  $('play-view').hidden = true;
  if (exitCode === 0 && run.recorded && run.fromLevelStart) {
    try {
      lastRun = {map: run.map, keys: latin1(module.FS.readFile('/run/recorded.keys'))};
      $('share-run').hidden = false;
    } catch {}
  }
  const report = (host.error || run.error || '').trim();
  if (exitCode !== 0) status(`The play-test stopped with exit code ${exitCode}: ${report}`);
  else if (run.recorded && !run.fromLevelStart) status('Played from the test start; only a run from the level\'s start can be shared.');
  else status('Back in the editor.');
  host.settle();
  draw();
}

function playLevel() {
  let map;
  try {
    map = tools.map(level);
  } catch (error) {
    status(`Cannot play: ${error.message}.`);
    return;
  }
  play(map);
}

// --- Links.
async function showLink(map, keys) {
  let fragment;
  try {
    fragment = await QvnShare.encode(tools, map, keys);
  } catch (error) {
    status(`No link: ${error.message}.`);
    return;
  }
  const player = new URL('index.html', location.href);
  player.hash = fragment;
  const editor = new URL('editor.html', location.href);
  editor.hash = fragment;
  lastLink = player.href;
  $('link').value = lastLink;
  $('link-edit').href = editor.href;
  $('link-box').hidden = false;
  $('link').select();
  let note = `${fragment.length} characters; the player plays it, the editor (`;
  try {
    await navigator.clipboard.writeText(lastLink);
    note = `Copied: ${note}`;
  } catch {}
  $('link-note').replaceChildren(note, $('link-edit'), ') edits it.');
  status(keys !== null ? 'A link to the level and the run played on it.' : 'A link to the level.');
}

$('copy-link').addEventListener('click', () => {
  try {
    showLink(tools.map(level), null);
  } catch (error) {
    status(`No link: ${error.message}.`);
  }
});
$('share-run').addEventListener('click', () => lastRun && showLink(lastRun.map, lastRun.keys));
$('replay').addEventListener('click', () => linkRun && play(linkRun.map, linkRun.keys));

// --- Keys: the tools' letters, codes 0 to 8, undo and redo, Play; during
// play every key is the program's, as in the player.
const TOOL_KEYS = {KeyB: 'pencil', KeyL: 'line', KeyR: 'rect', KeyT: 'filled', KeyF: 'fill', KeyE: 'eraser',
  KeyD: 'door', KeyS: 'start'};

function onKey(event) {
  if (playing) {
    if (event.code !== 'F5' && event.code !== 'F11' && !event.ctrlKey && !event.metaKey) event.preventDefault();
    const kind = event.type === 'keyup' ? INPUT_KEY_UP : event.repeat ? INPUT_KEY_REPEAT : INPUT_KEY_DOWN;
    queue(playing, {kind, code: event.code});
    return;
  }
  // Keys typed into a name are the name's; the link's box only shows the link.
  const typing = event.target instanceof HTMLInputElement && !event.target.readOnly;
  if (typing) return;
  if (event.code === 'Space') {
    // Held, it makes the left button pan, and presses no button that has the focus.
    spaceHeld = event.type === 'keydown';
    event.preventDefault();
    return;
  }
  if (event.type !== 'keydown') return;
  const ctrl = event.ctrlKey || event.metaKey;
  if (ctrl && event.code === 'KeyZ') {
    event.preventDefault();
    if (event.shiftKey) redo();
    else undo();
  } else if (ctrl && event.code === 'KeyY') {
    event.preventDefault();
    redo();
  } else if (ctrl || event.altKey) {
    return;
  } else if (event.code === 'KeyP') {
    playLevel();
  } else if (TOOL_KEYS[event.code]) {
    chooseTool(TOOL_KEYS[event.code]);
  } else if (/^Digit[0-8]$/.test(event.code)) {
    chooseCode(Number(event.code.slice(5)));
  } else if (event.key === '+' || event.key === '=') {
    zoomAt(1.25);
  } else if (event.key === '-') {
    zoomAt(0.8);
  }
}
addEventListener('keydown', onKey);
addEventListener('keyup', onKey);
addEventListener('blur', () => {
  spaceHeld = false;
  queue(playing, {kind: INPUT_RELEASE_ALL});
});

for (const button of document.querySelectorAll('#tools-list button'))
  button.addEventListener('click', () => chooseTool(button.dataset.tool));
$('new').addEventListener('click', newLevel);
$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', redo);
$('play').addEventListener('click', playLevel);
$('save-map').addEventListener('click', saveMap);
$('save-text').addEventListener('click', saveText);
$('zoom-in').addEventListener('click', () => zoomAt(1.25));
$('zoom-out').addEventListener('click', () => zoomAt(0.8));
$('zoom-fit').addEventListener('click', fitView);
new ResizeObserver(layout).observe(stage);

// --- For tests: the level, the checks, where a cell is on the screen, and
// the play-test stepped as the player's tests step it.
window.qvnEditor = {
  ready: false,
  level: () => base64(level),
  findings: () => findings.map((f) => f.line),
  undoDepth: () => undoStack.length,
  view: () => ({...view}),
  link: () => lastLink,
  get plays() { return plays; },
  get inputEvents() { return inputEvents; },
  // The middle of cell (x, y) in the page's coordinates.
  cellPoint(x, y) {
    const box = grid.getBoundingClientRect();
    return {x: box.left + view.x + (x - 0.5) * view.zoom, y: box.top + view.y + (y - 0.5) * view.zoom};
  },
  state: () => ({...(playing ? playState(playing) : {playing: false}), status: statusLine.textContent}),
  runTo(frame) {
    const host = playing;
    if (!host) return Promise.resolve(qvnEditor.state());
    const settled = new Promise((resolve) => host.settled.push(resolve));
    host.stepLimit = frame;
    if (host.waiter) host.waiter();
    if (host.paused || host.exitCode !== null) host.settle();
    return settled;
  },
  frame() {
    return base64(frameContext.getImageData(0, 0, 320, 200).data);
  },
};

// --- Start: the level of the link, else the one kept from before, else the
// data set's own.
async function main() {
  chooseTool('pencil');
  showTestStart();
  try {
    tools = await LevelTools.create();
  } catch (error) {
    status(`The editor's module could not start: ${error}`);
    return;
  }
  // The data set's level, read before the checks write the edited one there.
  defaultLevel = tools.module.FS.readFile('/data/qvntut8.map');
  const kept = stored();
  levelName = kept?.name ?? 'qvntut8';
  level = tools.openMap(levelName, kept?.level ?? defaultLevel).level;
  $('level-name').textContent = `${levelName}.map`;
  showNames();
  layout();
  fitView();
  refresh();
  await openLink();
  // A link pasted into the address of the open editor.
  addEventListener('hashchange', openLink);
  qvnEditor.ready = true;
}

async function openLink() {
  if (location.hash.length <= 1 || playing) return;
  const fragment = location.hash;
  // The link has been read: a reload edits what the maker has made of it since.
  history.replaceState(null, '', location.pathname + location.search);
  try {
    const shared = await QvnShare.decode(tools, fragment);
    replaceLevel(shared.level, 'shared');
    linkRun = shared.keys !== null ? {map: shared.level, keys: shared.keys} : null;
    $('replay').hidden = linkRun === null;
    status(`Opened the link's level${shared.keys !== null ? ' and run' : ''}; Undo brings back the level kept before.`);
  } catch (error) {
    status(`This link cannot be opened: ${error.message}.`);
  }
}
main();
