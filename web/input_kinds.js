'use strict';
// What the pages that run the program say to it through a host's input
// queue: the kinds of event and the frame rates that are not a rate, as
// platform/web/page_host.h numbers them. Loaded before every page script
// that queues input.

const INPUT_KEY_DOWN = 1;
const INPUT_KEY_REPEAT = 2;  // a held key's typematic press
const INPUT_KEY_UP = 3;
const INPUT_RELEASE_ALL = 4;  // focus lost or page hidden
const INPUT_TAP = 5;  // a pointer press on the screen
const INPUT_PAD = 6;  // "PAD CONTROL VALUE": a gamepad's control changed
const INPUT_PAD_GONE = 7;  // "PAD": the gamepad was unplugged
const INPUT_SCREENSHOT = 8;  // F12: save the frame on the screen
const FRAME_RATE_STEP = -1;  // frames only as far as the host's stepLimit
const FRAME_RATE_DISPLAY = -2;  // in step with the display's refresh

// host.paused, set by platform/web/library.js while the host's stepLimit
// holds the program: each time it is set, host.settle() answers the waits.
function definePaused(host) {
  let paused = false;
  Object.defineProperty(host, 'paused', {
    get: () => paused,
    set: (on) => {
      paused = on;
      if (on) host.settle();
    },
  });
}
