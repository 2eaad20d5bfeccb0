// Keeps the page's files in the browser, so that after the first visit the
// page starts and plays with the network gone. The build writes the file
// list and a version made from the files' contents into this worker, so a
// new build is a new worker: it fetches its own files, takes over at once and
// removes what the old one kept. Only the page's own files are served from
// the cache; everything else (a replay) goes to the network as ever.
'use strict';

const kVersion = '@PELKO_SITE_VERSION@';
const kFiles = [@PELKO_SITE_FILES@];
const kCache = 'pelkodog-' + kVersion;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((name) => new Request(name, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('pelkodog-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The file of the page that a request asks for ('' for the folder itself),
// or null when it is none of them.
function PageFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return kFiles.includes(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = PageFile(event.request);
  if (name === null) return;
  // The page's address may carry a query (?replay=FILE): it is the same page.
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(event.request)));
});
