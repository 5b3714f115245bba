// The page's service worker: keeps one build's files (filled in by tools/web/package.py) and
// serves them, so the game starts and plays with no connection. A new build is a new worker;
// it waits beside the old one until the page, between levels, asks it to take over.
'use strict';
const VERSION = /*VERSION*/null;
const FILES = /*FILES*/null;
// Fetched by the page once the game runs (the music): kept as they pass, so a later visit plays
// them offline without a first visit paying for them up front.
const LATER = /*LATER*/null;
const CACHE = 'quillane-' + VERSION;

self.addEventListener('install', (event) => {
  // The game files carry their content in their names, so the browser's own cache may answer;
  // the page and the manifest are asked of the server.
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((name) =>
    cache.add(new Request(name, {cache: /\.[0-9a-f]{12}\./.test(name) ? 'default' : 'no-cache'}))))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith('quillane-') && key !== CACHE)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  else if (event.data === 'version' && event.source) event.source.postMessage({version: VERSION});
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' || name === '') name = 'index.html';
  if (LATER.includes(name)) {
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(name).then((kept) => kept ||
      fetch(request).then((response) => {
        if (response.ok) cache.put(name, response.clone());
        return response;
      }))));
    return;
  }
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(request)));
});
