// The service worker: the site kept for offline play, one build at a time.
// The build writes VERSION and FILES above this (web/offline-list.mjs): every
// file of the site and a version made from their contents. A version is
// cached whole, each file fetched past the browser's HTTP cache, before its
// worker may take over; pages are served from that version's cache alone, and
// the caches of other versions go once it has taken over. A new build waits
// until no page of the old one is open, or until a page asks it to take over
// (web/offline.js), which then reloads all of them.

const CACHE_PREFIX = `qvntut8 ${self.registration.scope} `;
const CACHE = CACHE_PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names
          .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page's options are in its address: ?fps=35 is still index.html.
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((cached) => cached ?? fetch(request)));
});
