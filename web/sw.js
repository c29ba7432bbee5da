// Keeps a copy of the game for playing offline. A release stamps its version here: its
// game files live in their own folder ("v1.2.3/") and never change, so they are served
// from the copy; the page and its manifest come from the network first. A new release
// is a new cache, filled whole before it takes over; the old one is then deleted, so
// no visit mixes the files of two releases.
var VERSION = 'dev';
var GAME = VERSION === 'dev' ? '' : 'v' + VERSION + '/';
var CACHE = 'jelly-race-' + VERSION;
var FILES = ['./', 'index.html', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
             'icon-maskable-192.png', 'icon-maskable-512.png'].concat(
  ['page.js', 'options.js', 'jelly-race.js', 'jelly-race.wasm', 'jelly-race.data'].map(function (f) { return GAME + f; }));

self.addEventListener('install', function (event) {
  // Past the browser's HTTP cache too, which may still hold an older page.
  var fresh = FILES.map(function (f) { return new Request(f, { cache: 'reload' }); });
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(fresh); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// Only this release's own files are kept, whatever else the page fetches.
var LISTED = FILES.map(function (f) { return new URL(f, self.registration.scope).href; });

function fromNetwork(request) {
  return fetch(request).then(function (response) {
    if (response.ok && LISTED.indexOf(request.url) >= 0) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(request, copy); });
    }
    return response;
  });
}

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  var path = new URL(event.request.url).pathname;
  var scope = new URL(self.registration.scope).pathname;
  if (GAME && path.indexOf(scope + GAME) === 0) {
    event.respondWith(caches.open(CACHE).then(function (cache) { return cache.match(event.request); })
      .then(function (hit) { return hit || fromNetwork(event.request); }));
    return;
  }
  event.respondWith(fromNetwork(event.request).catch(function () {
    return caches.open(CACHE).then(function (cache) { return cache.match(event.request, { ignoreSearch: true }); });
  }));
});
