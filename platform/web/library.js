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
    // One turn of the event loop for the browser: a message, because timers
    // are held back to 4 ms once they nest and to a second in a hidden page.
    turn: function(f) {
      if (!QvnWeb.channel) {
        QvnWeb.channel = new MessageChannel();
        QvnWeb.channel.port1.onmessage = function() { QvnWeb.turns.shift()(); };
      }
      QvnWeb.turns.push(f);
      QvnWeb.channel.port2.postMessage(0);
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
  qvn_web_show: function(ptr, frame) {
    Module.qvnHost.showFrame(HEAPU8.subarray(ptr, ptr + 320 * 200 * 4), frame);
  },
  qvn_web_frame_rate: function() { return Module.qvnHost.frameRate; },
  qvn_web_now: function() { return performance.now(); },

  qvn_web_sleep_until__deps: ['$QvnWeb'],
  qvn_web_sleep_until: function(deadline) {
    return Asyncify.handleSleep(function(wakeUp) {
      var resume = QvnWeb.resumer(wakeUp);
      // A timer for the long part, turns for the last millisecond or two.
      function wait() {
        var left = deadline - performance.now();
        if (left <= 0) resume();
        else if (left > 3) setTimeout(wait, left - 2);
        else QvnWeb.turn(wait);
      }
      QvnWeb.turn(wait);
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
