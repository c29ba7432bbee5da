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

// The fonts fetched when a language was first shown, as "fonts/NAME".
var FONTS = /\/v[^/]+\/(fonts\/[^/?]+)$/;

self.addEventListener('install', function (event) {
  // The page and the files beside it past the browser's HTTP cache, which may still hold
  // an older page; a release's own files never change, so the browser's copy is theirs.
  var fresh = FILES.map(function (f) { return new Request(f, GAME && f.indexOf(GAME) === 0 ? {} : { cache: 'reload' }); });
  // The fonts an older release had fetched come along, so those languages still play offline.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(fresh).then(fontsKept).then(function (fonts) {
      // One the new release lacks is left out, not a reason to keep the old release.
      return Promise.all(fonts.map(function (f) { return cache.add(f).catch(function () {}); }));
    });
  }).then(function () { return self.skipWaiting(); }));
});

function fontsKept() {
  if (!GAME) return Promise.resolve([]);
  return caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; }).map(function (n) {
      return caches.open(n).then(function (c) { return c.keys(); });
    }));
  }).then(function (lists) {
    var fonts = [];
    lists.forEach(function (requests) {
      requests.forEach(function (r) {
        var m = FONTS.exec(new URL(r.url).pathname);
        if (m && fonts.indexOf(GAME + m[1]) < 0) fonts.push(GAME + m[1]);
      });
    });
    return fonts;
  });
}

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// Only this release's own files are kept, whatever else the page fetches.
var LISTED = FILES.map(function (f) { return new URL(f, self.registration.scope).href; });

function isFont(url) {
  return GAME && url.indexOf(new URL(GAME + 'fonts/', self.registration.scope).href) === 0;
}

function fromNetwork(request) {
  return fetch(request).then(function (response) {
    if (response.ok && (LISTED.indexOf(request.url) >= 0 || isFont(request.url))) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(request, copy); });
    }
    return response;
  });
}

// The page names the fonts it fetched before this worker looked after it.
self.addEventListener('message', function (event) {
  var urls = event.data && Array.isArray(event.data.keep) ? event.data.keep.filter(isFont) : [];
  if (urls.length) event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(urls); }));
});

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
