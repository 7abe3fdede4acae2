'use strict';
// The page around the program: it sizes the screen, turns the page's key,
// pointer and focus events into the input queue of platform/web/library.js,
// shows the text phases and the overlay, keeps the chosen options in the
// address, loads the user's data files and starts each play as a fresh
// instance of the program. window.qvn lets a test drive it frame by frame.
//
// Address options: ?fps=70 (default) or any rate up to 1000, ?fps=max,
// ?fps=display (with the display's refresh), ?fps=step (frames run only as
// far as qvn.runTo allows); ?nofloor; ?fullscreen (entered at the first key
// or tap, as browsers allow it only then); ?touch shows the on-screen keys on
// any screen.

const TEXT_ROWS = 25;
const TEXT_COLUMNS = 80;
// The smallest text the page shows, in CSS pixels: below it 80 columns give
// way to wrapped lines.
const MIN_TEXT_PX = 12;
const NARROW_LINE_HEIGHT = 1.25;
const HINT_ROWS = 1.6;  // the room kept below the wrapped text for the hint
// Presentation times kept for measuring the pace (scripts/page-pace.mjs).
const TIMES_KEPT = 4096;
// The PC keyboard's typematic defaults, for the on-screen keys.
const TYPEMATIC_DELAY_MS = 500;
const TYPEMATIC_PERIOD_MS = 1000 / 10.9;

const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);
const stage = $('stage');
const screenBox = $('screen');
// The frame as the program presented it, 320 x 200, which the browser
// enlarges to the screen.
const frameCanvas = $('frame');
const context = frameCanvas.getContext('2d');
const overlayCanvas = $('overlay');
const overlayContext = overlayCanvas.getContext('2d');
const consoleBlock = $('console');
const hint = $('hint');
const statusLine = $('status');

function parseFrameRate(text) {
  if (text === 'max') return 0;
  if (text === 'step') return FRAME_RATE_STEP;
  if (text === 'display') return FRAME_RATE_DISPLAY;
  const rate = Number(text);
  return Number.isInteger(rate) && rate > 0 && rate <= 1000 ? rate : 70;
}

let frameRate = parseFrameRate(params.get('fps') ?? '70');
let flatFloor = params.has('nofloor');
let userFiles = new Map();  // lower-case name -> {name, bytes}
let run = null;             // the host of the play in progress
let shared = null;          // a level or run shared by the address's fragment (share.js)
let runs = 0;
let inputEvents = 0;

// --- The screen: 4:3 and letterboxed, its pixels enlarged sharply by the
// browser. The frame stays 320 x 200 on its way to the screen: at the
// display's rate, a canvas of the screen's size would cost the browser many
// times as much to hand over where it draws without a graphics card.
let textMetrics = null;
function measureText() {
  const probe = document.createElement('span');
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px';
  probe.style.fontFamily = getComputedStyle(consoleBlock).fontFamily;
  probe.textContent = 'M'.repeat(TEXT_COLUMNS);
  document.body.appendChild(probe);
  textMetrics = probe.getBoundingClientRect().width / 100;  // width of 80 columns per px of font
  probe.remove();
}

// The picture in the display's pixels, which the overlay is drawn in.
const picture = {width: 1, height: 1};

function layout() {
  const scale = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.floor(stage.clientWidth * scale));
  const height = Math.max(1, Math.floor(stage.clientHeight * scale));
  let w, h;
  if (width * 3 >= height * 4) {
    h = height;
    w = Math.max(1, Math.floor(height * 4 / 3));
  } else {
    w = width;
    h = Math.max(1, Math.floor(width * 3 / 4));
  }
  picture.width = w;
  picture.height = h;
  if (overlayCanvas.width !== w || overlayCanvas.height !== h) {
    // Resizing clears it: the overlay is drawn anew at the new size.
    overlayCanvas.width = w;
    overlayCanvas.height = h;
    overlayDrawn = [];
    pendingOverlay = true;
  }
  if (!textMetrics) measureText();
  // The text block of 80 columns and 25 rows fills the screen; where that
  // makes its letters too small, it fills the stage instead and wraps.
  const fitted = Math.min(w / scale / textMetrics, h / scale / TEXT_ROWS);
  const narrow = fitted < MIN_TEXT_PX && screenBox.classList.contains('text');
  screenBox.classList.toggle('narrow', narrow);
  if (narrow) {
    screenBox.style.width = `${stage.clientWidth}px`;
    screenBox.style.height = `${stage.clientHeight}px`;
    // As large as 80 columns and 25 rows allow, and no smaller than readable;
    // the rows closer together where the height is short.
    const rows = stage.clientHeight / (TEXT_ROWS + HINT_ROWS);
    const size = Math.max(MIN_TEXT_PX, Math.min(stage.clientWidth / textMetrics, rows / NARROW_LINE_HEIGHT));
    consoleBlock.style.fontSize = `${size}px`;
    consoleBlock.style.lineHeight = `${Math.min(NARROW_LINE_HEIGHT * size, Math.max(size, rows))}px`;
    consoleBlock.scrollTop = consoleBlock.scrollHeight;
  } else {
    screenBox.style.width = `${w / scale}px`;
    screenBox.style.height = `${h / scale}px`;
    consoleBlock.style.fontSize = `${w / scale / textMetrics}px`;
    consoleBlock.style.lineHeight = `${h / scale / TEXT_ROWS}px`;
  }
  draw();
}
new ResizeObserver(layout).observe(stage);

// --- Presenting. The program hands over each frame as it presents it, and
// its pixels stay put until it presents the next; the page draws the latest
// at most once a display refresh, as a frame due between two refreshes could
// not be seen before the second anyway, and draws a frame only when it
// differs from the one on the screen.
let shown = {pixels: null, map: null, line: null};  // what the program presented last
let pendingFrame = false;    // presented and not drawn yet
let pendingOverlay = false;
let refreshPending = false;
let overlayDrawn = [];       // the rectangles of the overlay canvas drawn on

function present() {
  if (refreshPending) return;
  draw();
  // The next refresh draws what is presented meanwhile.
  refreshPending = true;
  requestAnimationFrame(() => {
    refreshPending = false;
    if (pendingFrame || pendingOverlay) present();
  });
}

// Draws what is presented and not drawn yet, at once: also before anything
// reads the frame canvas.
function draw() {
  if (pendingFrame && shown.pixels) context.putImageData(new ImageData(shown.pixels, 320, 200), 0, 0);
  pendingFrame = false;
  if (pendingOverlay) drawOverlay();
  pendingOverlay = false;
}

function drawOverlay() {
  const parts = [shown.map, shown.line].filter(Boolean);
  // Parts that moved or went leave nothing behind; each covers its rectangle whole.
  const same = (a, b) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
  for (const r of overlayDrawn)
    if (!parts.some((p) => same(p, r))) overlayContext.clearRect(r.x, r.y, r.width, r.height);
  for (const p of parts) overlayContext.putImageData(new ImageData(p.pixels, p.width, p.height), p.x, p.y);
  overlayDrawn = parts.map(({x, y, width, height}) => ({x, y, width, height}));
  // An empty overlay is no layer for the browser to put together with the picture.
  overlayCanvas.classList.toggle('off', parts.length === 0);
}

function clearScreen() {
  shown = {pixels: null, map: null, line: null};
  pendingFrame = false;
  pendingOverlay = true;
  context.clearRect(0, 0, 320, 200);
  draw();
}

// --- The text screen: the last 25 lines of what was written since it was cleared.
class TextScreen {
  constructor() { this.clear(); }
  clear() { this.lines = ['']; }
  write(text) {
    const parts = text.split('\n');
    this.lines[this.lines.length - 1] += parts[0];
    for (let i = 1; i < parts.length; ++i) this.lines.push(parts[i]);
    if (this.lines.length > TEXT_ROWS) this.lines.splice(0, this.lines.length - TEXT_ROWS);
  }
  text() { return this.lines.join('\n'); }
}

function makeHost() {
  const screen = new TextScreen();
  const host = {
    // Read by platform/web/library.js.
    events: [],
    waiter: null,
    stepLimit: 1,
    frameRate,
    ended: false,
    get pictureWidth() { return picture.width; },
    get pictureHeight() { return picture.height; },
    // For the page and the tests.
    mode: 3,
    presented: 0,
    lastShownAt: 0,  // the page's clock when the latest frame went up
    shownAt: new Float64Array(TIMES_KEPT),  // the latest presentations' times, round
    transcript: '',
    exitCode: null,
    error: '',
    overlay: null,  // the overlay's new parts for the frame about to be shown

    setMode(mode) {
      host.mode = mode;
      screen.clear();
      showText();
      if (host !== run) return;
      screenBox.className = mode === 0x13 ? 'graphics' : 'text';
      if (mode === 0x13) clearScreen();
      layout();
    },
    consoleClear() { screen.clear(); showText(); },
    consoleWrite(text) { host.transcript += text; screen.write(text); showText(); },
    reportError(text) {
      host.error += text + '\n';
      console.error(text);
      screen.write(text + '\n');
      showText();
    },
    saveScreenshot,  // web/screenshot.js, called by the program
    showFrame(pixels, frame, changed) {
      host.presented = frame;
      host.lastShownAt = performance.now();
      host.shownAt[frame % TIMES_KEPT] = host.lastShownAt;
      if (host !== run) return;
      if (changed) {
        shown.pixels = pixels;
        pendingFrame = true;
      }
      if (host.overlay) {
        shown.map = host.overlay.map;
        shown.line = host.overlay.line;
        host.overlay = null;
        pendingOverlay = true;
      }
      if (pendingFrame || pendingOverlay) present();
    },
    // Before showFrame, for the same frame, while the overlay is shown and once after.
    showOverlay(map, line) { host.overlay = {map, line}; },
  };
  function showText() {
    if (host !== run) return;
    consoleBlock.textContent = screen.text();
    // Wrapped, the text may not fit: its end, where the program waits, stays in view.
    if (screenBox.classList.contains('narrow')) consoleBlock.scrollTop = consoleBlock.scrollHeight;
  }
  // Set by the library while a key wait is on, which the text alone does not always show.
  let waiting = false;
  Object.defineProperty(host, 'waitingForKey', {
    get: () => waiting,
    set: (on) => {
      waiting = on;
      if (host === run) hint.textContent = on ? (touchScreen ? 'Press a key or tap the screen' : 'Press a key') : '';
      if (on) host.settle();
    },
  });
  definePaused(host);
  // Resolves what runTo promised: the program is held, waits for a key or has ended.
  host.settled = [];
  host.settle = () => {
    for (const resolve of host.settled.splice(0)) resolve(state(host));
  };
  return host;
}

// --- Input: keys, on-screen keys, taps, focus.
function queue(event) {
  if (!run || run.ended) return;
  run.events.push(event);
  ++inputEvents;
  if (run.waiter) run.waiter();
}

const BROWSER_KEYS = new Set(['F5', 'F11']);

function playing() { return run && !run.ended && run.exitCode === null; }

function onKey(event) {
  if (event.code === 'F12' || event.code === 'PrintScreen') {
    event.preventDefault();
    if (event.type === 'keydown' && !event.repeat) requestScreenshot();
    return;
  }
  if (!playing() || event.target instanceof HTMLSelectElement) return;
  // While the program runs the keys are its own, as on the original machine,
  // but for the browser's reload and full screen and its Ctrl and Meta
  // shortcuts. A key that ends the last wait must not go on to press the
  // button offered then.
  if (!BROWSER_KEYS.has(event.code) && !event.ctrlKey && !event.metaKey) event.preventDefault();
  const kind = event.type === 'keyup' ? INPUT_KEY_UP
      : event.repeat ? INPUT_KEY_REPEAT : INPUT_KEY_DOWN;
  queue({kind, code: event.code});
}
addEventListener('keydown', onKey);
addEventListener('keyup', onKey);
// Releases made while the page has no focus never reach it.
addEventListener('blur', () => queue({kind: INPUT_RELEASE_ALL}));
document.addEventListener('visibilitychange', () => {
  if (document.hidden) queue({kind: INPUT_RELEASE_ALL});
});
// A tap, not a touch: on a phone the wrapped text may be scrolled by touch.
screenBox.addEventListener('click', () => queue({kind: INPUT_TAP}));

const touchScreen = matchMedia('(pointer: coarse)').matches;
if (touchScreen || params.has('touch')) document.body.classList.add('touch');
for (const button of document.querySelectorAll('#touch button')) {
  const code = button.dataset.code;
  let timer = null;
  let held = false;
  const release = () => {
    if (!held) return;
    held = false;
    clearTimeout(timer);
    button.classList.remove('down');
    queue({kind: INPUT_KEY_UP, code});
  };
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    button.setPointerCapture(event.pointerId);
    if (held) return;
    held = true;
    button.classList.add('down');
    queue({kind: INPUT_KEY_DOWN, code});
    const repeat = () => { queue({kind: INPUT_KEY_REPEAT, code}); timer = setTimeout(repeat, TYPEMATIC_PERIOD_MS); };
    timer = setTimeout(repeat, TYPEMATIC_DELAY_MS);
  });
  button.addEventListener('pointerup', release);
  button.addEventListener('pointercancel', release);
  button.addEventListener('lostpointercapture', release);
  button.addEventListener('contextmenu', (event) => event.preventDefault());
}

// Saving the frame: web/screenshot.js.
$('save').addEventListener('click', () => requestScreenshot());

// --- The user's data files, laid over the default set.
async function addFiles(fileList) {
  const added = [];
  try {
    for (const file of fileList) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (isZip(bytes)) added.push(...await readZip(bytes));
      else added.push({name: file.name, bytes});
    }
  } catch (error) {
    statusLine.textContent = `${error.message}`;
    return;
  }
  if (!added.length) {
    statusLine.textContent = 'No data files in what was dropped.';
    return;
  }
  for (const file of added) userFiles.set(file.name.toLowerCase(), file);
  start();
}

$('files').addEventListener('click', () => $('picker').click());
$('picker').addEventListener('change', (event) => { addFiles([...event.target.files]); event.target.value = ''; });
$('defaults').addEventListener('click', () => { userFiles = new Map(); start(); });
stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dropping'); });
stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
stage.addEventListener('drop', (event) => {
  event.preventDefault();
  stage.classList.remove('dropping');
  addFiles([...event.dataTransfer.files]);
});

function writeUserFiles(FS) {
  // A name the program asks for may differ in letter case from the file's.
  const existing = FS.readdir('/data');
  for (const [lower, file] of userFiles) {
    for (const name of existing)
      if (name.toLowerCase() === lower) FS.unlink(`/data/${name}`);
    FS.writeFile(`/data/${file.name}`, file.bytes);
  }
}

// --- The options: the pace, the flat floor and full screen, each kept in
// the address, so that a reload or a shared link keeps them.
function keepInAddress(name, value) {
  const url = new URL(location.href);
  if (value === null) url.searchParams.delete(name);
  else url.searchParams.set(name, value);
  // A bare flag reads better as ?nofloor than as ?nofloor=.
  history.replaceState(history.state, '', url.href.replace(/=(?=&|$)/g, ''));
}

const fpsSelect = $('fps');
const RATE_NAMES = {0: 'max', [FRAME_RATE_STEP]: 'step', [FRAME_RATE_DISPLAY]: 'display'};
const rateName = RATE_NAMES[frameRate] ?? String(frameRate);
if (![...fpsSelect.options].some((o) => o.value === rateName)) fpsSelect.add(new Option(rateName, rateName));
fpsSelect.value = rateName;
// Stepping is for tests, which step the program themselves.
fpsSelect.disabled = frameRate === FRAME_RATE_STEP;
fpsSelect.addEventListener('change', () => {
  frameRate = parseFrameRate(fpsSelect.value);
  if (run) run.frameRate = frameRate;
  keepInAddress('fps', fpsSelect.value === '70' ? null : fpsSelect.value);
  fpsSelect.blur();
});

// The flat floor is the program's -nofloor, read once at its start: a change
// starts it again.
const floorBox = $('nofloor');
floorBox.checked = flatFloor;
floorBox.addEventListener('change', () => {
  flatFloor = floorBox.checked;
  keepInAddress('nofloor', flatFloor ? '' : null);
  floorBox.blur();
  start();
});

// Full screen shows the whole page, the touch keys with it. While it lasts,
// Esc is the program's (held down, it leaves full screen) where the browser
// lets a page keep it.
const fullscreenButton = $('fullscreen');
let fullscreenAsked = params.has('fullscreen');
function enterFullscreen() {
  fullscreenAsked = false;
  if (document.fullscreenElement || !document.documentElement.requestFullscreen) return;
  document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(
      () => navigator.keyboard?.lock?.(['Escape']).catch(() => {}),
      () => {});
}
fullscreenButton.hidden = !document.documentElement.requestFullscreen;
fullscreenButton.addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else enterFullscreen();
  fullscreenButton.blur();
});
document.addEventListener('fullscreenchange', () => {
  const on = !!document.fullscreenElement;
  fullscreenButton.textContent = on ? 'Leave full screen' : 'Full screen';
  keepInAddress('fullscreen', on ? '' : null);
});
// ?fullscreen from the address: browsers allow it only in answer to the
// visitor, so at the first key or tap.
for (const type of ['keydown', 'click']) {
  addEventListener(type, (event) => {
    if (fullscreenAsked && event.code !== 'Escape' && event.target !== fullscreenButton) enterFullscreen();
  }, true);
}

// --- Plays.
function describeData() {
  const names = [...userFiles.values()].map((f) => f.name);
  $('defaults').hidden = names.length === 0;
  return names.length ? `your files (${names.join(', ')}) over the default data set` : 'the default data set';
}

function finished(host, code) {
  if (host !== run) return;
  host.exitCode = code;
  host.settle();
  hint.textContent = '';
  statusLine.textContent = `Exit code ${code}. ${code === 0 ? '' : 'The program stopped with an error. '}`;
  const again = $('again');
  again.hidden = false;
  again.focus();
}

function start() {
  if (run) run.ended = true;
  const host = makeHost();
  run = host;
  ++runs;
  $('again').hidden = true;
  screenBox.className = 'text';
  consoleBlock.textContent = '';
  layout();
  clearScreen();
  const data = describeData();
  statusLine.textContent = `Playing ${shared ? `${QvnShare.describe(shared)} on ${data}` : data}.`;
  // createQvn makes this object the instance's Module; FS is exported onto it.
  const module = {
    qvnHost: host,
    arguments: flatFloor ? ['-nofloor'] : [],
    onRuntimeInitialized: () => writeUserFiles(module.FS),
    onExit: (code) => finished(host, code),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
  const factory = shared ? QvnShare.prepare(module, shared) : createQvn;
  factory(module).catch((error) => {
    if (host !== run) return;
    host.error += String(error) + '\n';
    host.settle();
    statusLine.textContent = `The program could not start: ${error}`;
  });
  screenBox.focus();
}
$('again').addEventListener('click', start);

// --- For tests: the state of the play in progress and a way to step it.
function state(host) {
  return {
    presented: host.presented, paused: host.paused, waitingForKey: host.waitingForKey,
    mode: host.mode, exitCode: host.exitCode, inputEvents, runs,
    lastShownAt: host.lastShownAt, frameRate: host.frameRate,
    status: statusLine.textContent,
  };
}

// The overlay as drawn over the picture: its parts' rectangles, in the
// display's pixels, with how many of their pixels are opaque and a sum of
// their bytes to tell two drawings apart.
function overlayState() {
  draw();
  if (overlayCanvas.classList.contains('off')) return [];
  return overlayDrawn.map((r) => {
    const bytes = overlayContext.getImageData(r.x, r.y, r.width, r.height).data;
    let opaque = 0, sum = 0;
    for (let i = 0; i < bytes.length; i += 4) {
      opaque += bytes[i + 3] === 255;
      sum = (sum * 31 + bytes[i] + 7 * bytes[i + 1] + 13 * bytes[i + 2]) % 1000000007;
    }
    return {...r, opaque, sum};
  });
}

// The times of the latest presentations (up to TIMES_KEPT), oldest first.
function presentationTimes(host) {
  const first = Math.max(1, host.presented - TIMES_KEPT + 1);
  const times = [];
  for (let frame = first; frame <= host.presented; ++frame) times.push(host.shownAt[frame % TIMES_KEPT]);
  return times;
}

window.qvn = {
  get runs() { return runs; },
  get inputEvents() { return inputEvents; },
  get presented() { return run.presented; },
  get mode() { return run.mode; },
  get paused() { return run.paused; },
  get waitingForKey() { return run.waitingForKey; },
  get exitCode() { return run.exitCode; },
  get transcript() { return run.transcript; },
  get error() { return run.error; },
  state: () => state(run),
  presentationTimes: () => presentationTimes(run),
  overlay: overlayState,
  screenText: () => consoleBlock.textContent,
  // In ?fps=step: lets the program run until it has presented frame `frame`;
  // resolves with the state once it is held there, waits for a key or has ended.
  runTo(frame) {
    const host = run;
    const settled = new Promise((resolve) => host.settled.push(resolve));
    host.stepLimit = frame;
    if (host.waiter) host.waiter();  // a held program goes on only for a limit past its frame
    if (host.paused || host.waitingForKey || host.exitCode !== null) host.settle();
    return settled;
  },
  // The frame as presented, RGBA bytes in base64: fast to hand to a test.
  frame() {
    draw();
    const bytes = context.getImageData(0, 0, 320, 200).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  },
  playAgain: start,
};

layout();
QvnShare.fromAddress().then((link) => {
  shared = link;
  start();
}, (error) => {
  start();
  statusLine.textContent = error.message;
});
