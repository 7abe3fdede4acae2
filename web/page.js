'use strict';
// The page around the program: it sizes the screen, turns the page's key,
// pointer and focus events into the input queue of platform/web/library.js,
// shows the text phases, loads the user's data files and starts each play as
// a fresh instance of the program. window.qvn lets a test drive it frame by
// frame.
//
// Address options: ?fps=70 (default) or any rate up to 1000, ?fps=max,
// ?fps=display (with the display's refresh), ?fps=step (frames run only as
// far as qvn.runTo allows); ?nofloor; ?touch shows the on-screen keys on any
// screen.

const INPUT_KEY_DOWN = 1;
const INPUT_KEY_REPEAT = 2;
const INPUT_KEY_UP = 3;
const INPUT_RELEASE_ALL = 4;
const INPUT_TAP = 5;
const FRAME_RATE_STEP = -1;
const FRAME_RATE_DISPLAY = -2;
const TEXT_ROWS = 25;
const TEXT_COLUMNS = 80;
// The PC keyboard's typematic defaults, for the on-screen keys.
const TYPEMATIC_DELAY_MS = 500;
const TYPEMATIC_PERIOD_MS = 1000 / 10.9;

const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);
const stage = $('stage');
const screenBox = $('screen');
// The frame as the program presented it, 320 x 200, and the screen that shows it enlarged.
const frameCanvas = $('frame');
const context = frameCanvas.getContext('2d');
const canvas = $('canvas');
const display = canvas.getContext('2d');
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
const programArguments = params.has('nofloor') ? ['-nofloor'] : [];
let userFiles = new Map();  // lower-case name -> {name, bytes}
let run = null;             // the host of the play in progress
let shared = null;          // a level or run shared by the address's fragment (share.js)
let runs = 0;
let inputEvents = 0;

// --- The screen: 4:3 and letterboxed. Each pixel of the frame becomes a
// whole block of device pixels, as large as fits; the browser smooths only
// the last step to the screen's size (none where the blocks fit exactly).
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
  canvas.width = 320 * Math.max(1, Math.floor(w / 320));
  canvas.height = 200 * Math.max(1, Math.floor(h / 200));
  canvas.classList.toggle('whole', canvas.width === w && canvas.height === h);
  screenBox.style.width = `${w / scale}px`;
  screenBox.style.height = `${h / scale}px`;
  enlarge();
  if (!textMetrics) measureText();
  consoleBlock.style.fontSize = `${w / scale / textMetrics}px`;
  consoleBlock.style.lineHeight = `${h / scale / TEXT_ROWS}px`;
}

function enlarge() {
  display.imageSmoothingEnabled = false;
  display.drawImage(frameCanvas, 0, 0, canvas.width, canvas.height);
}
new ResizeObserver(layout).observe(stage);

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
  const image = context.createImageData(320, 200);
  const host = {
    // Read by platform/web/library.js.
    events: [],
    waiter: null,
    stepLimit: 1,
    frameRate,
    ended: false,
    // For the page and the tests.
    mode: 3,
    presented: 0,
    lastShownAt: 0,  // the page's clock when the latest frame went up
    transcript: '',
    exitCode: null,
    error: '',

    setMode(mode) {
      host.mode = mode;
      screen.clear();
      showText();
      screenBox.className = mode === 0x13 ? 'graphics' : 'text';
      if (mode === 0x13) {
        context.clearRect(0, 0, 320, 200);
        enlarge();
      }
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
    showFrame(pixels, frame) {
      image.data.set(pixels);
      context.putImageData(image, 0, 0);
      enlarge();
      host.presented = frame;
      host.lastShownAt = performance.now();
    },
  };
  function showText() {
    if (host === run) consoleBlock.textContent = screen.text();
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
  // Set by the library while the step limit holds the program.
  let paused = false;
  Object.defineProperty(host, 'paused', {
    get: () => paused,
    set: (on) => {
      paused = on;
      if (on) host.settle();
    },
  });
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
screenBox.addEventListener('pointerdown', () => queue({kind: INPUT_TAP}));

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

// --- Plays.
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
  fpsSelect.blur();
});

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
  context.clearRect(0, 0, 320, 200);
  enlarge();
  const data = describeData();
  statusLine.textContent = `Playing ${shared ? `${QvnShare.describe(shared)} on ${data}` : data}.`;
  // createQvn makes this object the instance's Module; FS is exported onto it.
  const module = {
    qvnHost: host,
    arguments: programArguments,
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
    lastShownAt: host.lastShownAt,
    status: statusLine.textContent,
  };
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
