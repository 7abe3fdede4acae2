// The page's side of platform/web/page_host.h, linked into the program with
// --js-library. The page (web/page.js) hands each run a host object as
// Module.qvnHost: the screen, the text block, the input queue, the frame
// rate and the step limit. The waits suspend the program (ASYNCIFY) and
// resume it from the browser's event loop; a run the page has ended is never
// resumed.
mergeInto(LibraryManager.library, {
  $QvnWeb: {
    channel: null,
    turns: [],
    // One turn of the event loop for the browser: a message, which unlike a
    // timer is neither held back once nested nor to a second in a hidden page.
    turn: function(f) {
      if (!QvnWeb.channel) {
        QvnWeb.channel = new MessageChannel();
        QvnWeb.channel.port1.onmessage = function() { QvnWeb.turns.shift()(); };
      }
      QvnWeb.turns.push(f);
      QvnWeb.channel.port2.postMessage(0);
    },
    // Calls `f` once the page's clock has reached `deadline`, from a timer of
    // whole milliseconds rounded up, set again for the rest should it fire
    // early. A timer set from inside a timer (`nested`) is held back to 4 ms
    // once timers nest a few deep, so a shorter one is set from a turn of its
    // own.
    at: function(deadline, f, nested) {
      var left = deadline - performance.now();
      if (left <= 0) return f();
      if (nested && left < 4) return QvnWeb.turn(function() { QvnWeb.at(deadline, f, false); });
      setTimeout(function() { QvnWeb.at(deadline, f, true); }, Math.ceil(left));
    },
    // Pixels of the program's memory as the page draws them, valid until the
    // program runs again.
    pixels: function(ptr, width, height) {
      return new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4);
    },
    // exit() ends the program by throwing, out of whichever event resumed it.
    resumer: function(wakeUp) {
      return function() {
        if (Module.qvnHost.ended) return;
        try {
          wakeUp();
        } catch (e) {
          if (!(e instanceof ExitStatus)) throw e;
        }
      };
    },
    text: function(ptr, length) {
      var s = '';
      for (var i = 0; i < length; i += 4096)
        s += String.fromCharCode.apply(null, HEAPU8.subarray(ptr + i, ptr + Math.min(length, i + 4096)));
      return s;
    },
  },

  qvn_web_set_mode: function(mode) { Module.qvnHost.setMode(mode); },
  qvn_web_console_clear: function() { Module.qvnHost.consoleClear(); },
  qvn_web_console_write__deps: ['$QvnWeb'],
  qvn_web_console_write: function(ptr, length) {
    Module.qvnHost.consoleWrite(QvnWeb.text(ptr, length));
  },
  qvn_web_report_error__deps: ['$QvnWeb'],
  qvn_web_report_error: function(ptr, length) {
    Module.qvnHost.reportError(QvnWeb.text(ptr, length));
  },
  qvn_web_show__deps: ['$QvnWeb'],
  qvn_web_show: function(ptr, frame, changed) {
    Module.qvnHost.showFrame(QvnWeb.pixels(ptr, 320, 200), frame, !!changed);
  },
  qvn_web_show_overlay__deps: ['$QvnWeb'],
  qvn_web_show_overlay: function(map, mapX, mapY, mapWidth, mapHeight, line, lineX, lineY, lineWidth, lineHeight) {
    function part(ptr, x, y, width, height) {
      return width > 0 && height > 0 ? {x: x, y: y, width: width, height: height, pixels: QvnWeb.pixels(ptr, width, height)} : null;
    }
    Module.qvnHost.showOverlay(part(map, mapX, mapY, mapWidth, mapHeight),
                               part(line, lineX, lineY, lineWidth, lineHeight));
  },
  qvn_web_picture_size: function(width, height) {
    HEAP32[width >> 2] = Module.qvnHost.pictureWidth;
    HEAP32[height >> 2] = Module.qvnHost.pictureHeight;
  },
  qvn_web_frame_rate: function() { return Module.qvnHost.frameRate; },
  qvn_web_now: function() { return performance.now(); },

  qvn_web_sleep_until__deps: ['$QvnWeb'],
  qvn_web_sleep_until: function(deadline) {
    return Asyncify.handleSleep(function(wakeUp) {
      var resume = QvnWeb.resumer(wakeUp);
      // Straight on after the browser's turn, or at the deadline from a
      // timer: the program goes on inside that timer's task, so the timer it
      // sets next counts as nested.
      if (deadline <= performance.now()) QvnWeb.turn(resume);
      else QvnWeb.at(deadline, resume, true);
    });
  },

  qvn_web_wait_step__deps: ['$QvnWeb'],
  qvn_web_wait_display__deps: ['$QvnWeb'],
  qvn_web_wait_display: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(QvnWeb.resumer(wakeUp));
    });
  },

  // The waits go through handleSleep even when there is nothing to wait
  // for: a resumed program calls them again, and only handleSleep ends the
  // rewind. Waking at once from inside it suspends nothing.
  qvn_web_wait_step: function(frame) {
    var host = Module.qvnHost;
    return Asyncify.handleSleep(function(wakeUp) {
      if (host.stepLimit > frame) return wakeUp();
      var resume = QvnWeb.resumer(wakeUp);
      host.paused = true;
      host.waiter = function() {
        if (host.stepLimit <= frame) return;
        host.waiter = null;
        host.paused = false;
        resume();
      };
    });
  },

  qvn_web_wait_input__deps: ['$QvnWeb'],
  qvn_web_wait_input: function(waitingForKey) {
    var host = Module.qvnHost;
    return Asyncify.handleSleep(function(wakeUp) {
      if (host.events.length) return wakeUp();
      var resume = QvnWeb.resumer(wakeUp);
      host.waitingForKey = !!waitingForKey;
      host.waiter = function() {
        if (!host.events.length) return;
        host.waiter = null;
        host.waitingForKey = false;
        resume();
      };
    });
  },

  qvn_web_save_screenshot__deps: ['$QvnWeb'],
  qvn_web_save_screenshot: function(ptr, size, name, nameLength) {
    Module.qvnHost.saveScreenshot(HEAPU8.slice(ptr, ptr + size), QvnWeb.text(name, nameLength));
  },

  qvn_web_next_input: function(ptr, capacity) {
    var event = Module.qvnHost.events.shift();
    if (!event) return 0;
    var code = event.code || '';
    var n = Math.min(code.length, capacity - 1);
    for (var i = 0; i < n; ++i) HEAPU8[ptr + i] = code.charCodeAt(i) & 0x7F;
    HEAPU8[ptr + n] = 0;
    return event.kind;
  },
});
