'use strict';
// Gamepads in the page, through the Gamepad API. The page only reports what
// changed, with SDL's names of the controls (the standard mapping's buttons
// and axes); the program turns them into the game's keys exactly as the
// window does (platform/gamepad_keys.h), so both play alike.

// The standard mapping's buttons, in order; its triggers are axes to SDL.
const PAD_BUTTONS = ['a', 'b', 'x', 'y', 'leftshoulder', 'rightshoulder', 'lefttrigger', 'righttrigger',
  'back', 'start', 'leftstick', 'rightstick', 'dpup', 'dpdown', 'dpleft', 'dpright', 'guide'];
const PAD_TRIGGERS = new Set(['lefttrigger', 'righttrigger']);
const PAD_AXES = ['leftx', 'lefty', 'rightx', 'righty'];
// Axis values go as whole steps of 1/32 toward the rest: the program's dead
// zone and engage point lie on steps, so it decides as on the exact values,
// and a stick that only trembles sends nothing.
const PAD_STEP = 1024;

const padState = new Map();  // gamepad index -> {control name: value last sent}

function padValue(value) {
  const scaled = Math.max(-32768, Math.min(32767, Math.trunc(value * 32767)));
  return Math.trunc(scaled / PAD_STEP) * PAD_STEP;
}

function pollGamepads() {
  const pads = navigator.getGamepads ? [...navigator.getGamepads()] : [];
  const seen = new Set();
  for (const pad of pads) {
    if (!pad || !pad.connected) continue;
    seen.add(pad.index);
    const last = padState.get(pad.index) ?? {};
    const now = {};
    pad.buttons.forEach((button, i) => {
      const name = PAD_BUTTONS[i];
      if (!name) return;
      now[name] = PAD_TRIGGERS.has(name) ? padValue(button.value) : (button.pressed ? 1 : 0);
    });
    pad.axes.forEach((value, i) => {
      if (PAD_AXES[i]) now[PAD_AXES[i]] = padValue(value);
    });
    for (const [name, value] of Object.entries(now))
      if ((last[name] ?? 0) !== value) queue({kind: INPUT_PAD, code: `${pad.index} ${name} ${value}`});
    padState.set(pad.index, now);
  }
  for (const index of [...padState.keys()]) {
    if (seen.has(index)) continue;
    padState.delete(index);
    queue({kind: INPUT_PAD_GONE, code: `${index}`});
  }
  polling = padState.size > 0;
  if (polling) requestAnimationFrame(pollGamepads);
}

// Polled at each display refresh only while a gamepad is there: without one
// the page wakes for nothing between its frames. A pad the browser already
// shows when the page loads counts as one just connected.
let polling = false;
function startPolling() {
  if (polling) return;
  polling = true;
  requestAnimationFrame(pollGamepads);
}
addEventListener('gamepadconnected', startPolling);
if (navigator.getGamepads && [...navigator.getGamepads()].some((pad) => pad?.connected)) startPolling();
