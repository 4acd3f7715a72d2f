// The game page's service worker: it keeps the page, its script, code and
// data, the manifest and the icons in a cache of its own and serves them
// from there, so the game starts without a network (an installed home-screen
// app on a phone in a tunnel).
//
// scripts/web_package.py fills in this build's version and its files (each
// with its SHA-256 and size). Every build has a cache of its own, named after
// that version. Installing fetches every file and checks it against the list
// before anything is kept: a server that has half of a new build, or an
// HTTP cache holding an old file, makes the install fail, and the build
// already in use stays. A new build waits until no page of the old one is
// open, then takes over and deletes the old cache; a page is served by one
// build from its load to its end, so the files of two builds are never mixed.
'use strict';

const VERSION = '@VERSION@';
// [address relative to this script, SHA-256 in hex, bytes]
const FILES = @FILES@;
const CACHE = 'cubedrive-' + VERSION;

async function hex(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      for (const [path, sha, bytes] of FILES) {
        // Revalidated with the server: the copy the page just downloaded is
        // taken when it is still current.
        const response = await fetch(new Request(path, { cache: 'no-cache' }));
        if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
        const body = await response.arrayBuffer();
        if (body.byteLength !== bytes || (await hex(body)) !== sha)
          throw new Error(path + ' on the server is not the file of build ' + VERSION);
        const type = response.headers.get('Content-Type') || 'application/octet-stream';
        await cache.put(path, new Response(body, { headers: { 'Content-Type': type } }));
      }
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('cubedrive-') && name !== CACHE) await caches.delete(name);
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // Any address of the page (with its options) is the page.
    const hit = await cache.match(request.mode === 'navigate' ? './' : request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
