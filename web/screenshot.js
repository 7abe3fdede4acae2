'use strict';
// F12 in the page: the program saves the frame on the screen with the same
// PNG encoder as the window and qvntool render (platform/screenshot.h), so
// that the same frame gives the same file; the page only offers it as a
// download and says so for a moment.

const SCREENSHOT_NOTICE_MS = 3000;

// Asks the program for the frame; it answers through saveScreenshot right
// after the presentation, while that frame is still the one shown. Nothing
// is on the screen to save outside play.
function requestScreenshot() {
  if (!run || run.ended || run.exitCode !== null || run.mode !== 0x13) return;
  queue({kind: INPUT_SCREENSHOT});
}

let noticeTimer = null;
// Called by the program (platform/web/library.js) with the file's bytes.
function saveScreenshot(png, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([png], {type: 'image/png'}));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  const status = document.getElementById('status');
  const before = status.textContent;
  const notice = `Saved ${name} to your downloads.`;
  status.textContent = notice;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => {
    if (status.textContent === notice) status.textContent = before;
  }, SCREENSHOT_NOTICE_MS);
}
