'use strict';
// Makes the site installable and playable offline: registers the service
// worker (sw.js, written by the build with the list of the site's files) and,
// once a newer build of the site has been cached whole, offers to switch to
// it. Switching reloads every open page of the site together, so that no
// page runs on a mix of two builds. Any page of the site may include it; one
// without an element #update gets a button of its own.
(() => {
  if (!('serviceWorker' in navigator)) return;
  // Whether a build of the site runs this page: not on the first visit,
  // until the first build takes over.
  let controlled = !!navigator.serviceWorker.controller;

  function offer(worker) {
    let button = document.getElementById('update');
    if (!button) {
      button = document.createElement('button');
      button.id = 'update';
      button.textContent = 'New version: reload';
      button.style.cssText = 'position:fixed;top:8px;right:8px;z-index:10;font:14px system-ui,sans-serif';
      document.body.appendChild(button);
    }
    button.hidden = false;
    button.onclick = () => worker.postMessage('take-over');
  }

  // A new build takes over: every page of the old one starts again on it.
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (controlled) location.reload();
    controlled = true;
  });

  navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).then((registration) => {
    if (registration.waiting && controlled) offer(registration.waiting);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker?.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
      });
    });
  }, (error) => console.warn(`No offline play: ${error.message}`));
})();
