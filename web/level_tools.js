'use strict';
// The tools' own code for levels, compiled into qvnedit.wasm
// (web/edit_module/level_exports.cpp): the data set check with qvntool
// check's words, the level text and its compiler, the textures' colours
// and the fragment of a link. One instance of the module, whose program
// never runs, holds them. Each call hands the level in (11792 bytes) and
// gets bytes back, or throws an Error with the tool's message.

const LEVEL_FILE_SIZE = 11792;
const GRID_SIZE = 100;
const NAMES_SIZE = 7 * 256;

function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return text;
}

function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes;
}

class LevelTools {
  static async create() {
    const module = await createQvnEdit({
      noInitialRun: true,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    });
    return new LevelTools(module);
  }

  constructor(module) {
    this.module = module;
    this.maxPayload = module._qvn_edit_max_payload();
  }

  call(name, {level = null, input = null, args = []} = {}) {
    const m = this.module;
    if (level) m.HEAPU8.set(level, m._qvn_edit_level());
    if (input) m.HEAPU8.set(input, m._qvn_edit_input(input.length));
    const status = m[`_qvn_edit_${name}`](...args);
    const at = m._qvn_edit_result();
    const result = m.HEAPU8.slice(at, at + m._qvn_edit_result_size());
    // Messages are ASCII but for a file's name, which came in as UTF-8.
    if (status !== 0) throw new Error(new TextDecoder().decode(result));
    return result;
  }

  // The level the module holds after a call that set it.
  level() {
    const at = this.module._qvn_edit_level();
    return this.module.HEAPU8.slice(at, at + LEVEL_FILE_SIZE);
  }

  // {error, place, line, cells: [x, y, ...]} for each finding of qvntool check.
  check(level) { return JSON.parse(latin1(this.call('check', {level}))); }
  text(level) { return latin1(this.call('text', {level})); }
  map(level) { return this.call('map', {level}); }
  marks(level) { return this.call('marks', {level}); }
  // {file, problem, colour: [r, g, b]} for slots 1..8.
  slots(level) { return JSON.parse(latin1(this.call('slots', {level}))); }
  texture(level, slot) { return this.call('texture', {level, args: [slot]}); }
  name(level, entry) { return latin1(this.call('name', {level, args: [entry]})); }

  // `written` as a level text writes a name; the level with it as entry 1..7.
  withName(level, entry, written) {
    this.call('set_name', {level, input: new TextEncoder().encode(written), args: [entry]});
    return this.level();
  }

  // A level text or a level file as a file holds it, named `name` in messages.
  compile(name, bytes) {
    const warnings = this.call('compile', this.named(name, bytes));
    return {level: this.level(), warnings: new TextDecoder().decode(warnings).split('\n').filter(Boolean)};
  }
  openMap(name, bytes) {
    const warning = new TextDecoder().decode(this.call('open_map', this.named(name, bytes)));
    return {level: this.level(), warnings: warning ? [warning] : []};
  }
  named(name, bytes) {
    const encoded = new TextEncoder().encode(name);
    const input = new Uint8Array(encoded.length + bytes.length);
    input.set(encoded);
    input.set(bytes, encoded.length);
    return {input, args: [encoded.length]};
  }

  // The link's side: its payload, the fragment of that compressed, and back.
  payload(level, keys = null) {
    return this.call('payload', {level, input: keys === null ? null : bytesOf(keys), args: [keys === null ? 0 : 1]});
  }
  fragment(compressed) { return latin1(this.call('fragment', {input: compressed})); }
  compressed(text) { return this.call('compressed', {input: bytesOf(text)}); }
  unpack(payload) {
    const keys = latin1(this.call('unpack', {input: payload}));
    return {level: this.level(), keys: keys || null};
  }

  // The angle of facing right, down, left and up (0..3).
  facingAngle(quarter) { return this.module._qvn_edit_facing_angle(quarter); }
}
